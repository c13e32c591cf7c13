/*
 * Answers questions about the summon configuration by looking up the draw type's entry afresh on
 * each call, so a replaced configuration takes effect at once with nothing to invalidate. Texts go
 * through a stricter lookup that turns scalar or empty entries into a null handle, while numbers
 * are read through replyInt with a fallback of 0 and fixed bounds. The price line is built on top
 * of these: entry, then price, then unit, then a localized format.
 */
#include "cards/LotteryManager.h"

#include <climits>

#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedFormat.h"
#include "engine/support/CCWorldReset.h"
#include "net/resources/LocalizedStrings.h"

namespace {
LotteryManager* s_manager = nullptr;
} // namespace

LotteryManager* LotteryManager::sharedManager() {
    if (!s_manager) {
        s_manager = new LotteryManager();
        // Registered at each creation, so a manager made after a purge is purged in its turn. A
        // pointer kept across the world reset dangles; call sharedManager again instead.
        ccRegisterWorldPurge("LotteryManager", kCCPurgeGame, &LotteryManager::purgeSharedManager);
    }
    return s_manager;
}

void LotteryManager::purgeSharedManager() {
    delete s_manager;
    s_manager = nullptr;
}

std::string LotteryManager::typeKey(GachaType type) {
    return std::to_string(type);
}

JSONNode LotteryManager::getTypeConfig(GachaType type) {
    JSONNode entry = m_config.find(typeKey(type));
    return entry.exists() ? entry : JSONNode();
}

JSONNode LotteryManager::usableEntry(GachaType type) {
    JSONNode entry = getTypeConfig(type);
    if ((entry.isObject() || entry.isArray()) && !entry.empty())
        return entry;
    return JSONNode();
}

std::string LotteryManager::entryText(GachaType type, const char* member) {
    JSONNode entry = usableEntry(type);
    return entry.exists() ? entry.find(member).asString() : std::string();
}

std::string LotteryManager::getTitle(GachaType type) {
    return entryText(type, "title");
}

std::string LotteryManager::getDesc(GachaType type) {
    return entryText(type, "desc");
}

std::string LotteryManager::getInfo(GachaType type) {
    return entryText(type, "info");
}

int LotteryManager::getCount(GachaType type) {
    // The INT_MAX bound is what makes narrowing to int safe.
    return static_cast<int>(replyInt(getTypeConfig(type).find("count"), "gacha config count", 0, 0, INT_MAX));
}

int LotteryManager::currentLocalHour() {
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    std::tm local{};
    // When the time cannot be converted the hour is 0, which a timed window starting at 0 counts
    // as open.
    if (!localtime_r(&now, &local))
        return 0;
    return local.tm_hour;
}

bool LotteryManager::isFree(GachaType type) {
    JSONNode entry = getTypeConfig(type);
    JSONNode taken = entry.find("todayGacha");
    // A missing flag must not be read as "not taken yet", or types without a free draw would show
    // one.
    if (!taken.exists())
        return false;
    bool open = !taken.asBool();
    if (type == kGachaTimedFree && open) {
        const long long hour = currentLocalHour();
        // The end is exclusive: with 12 and 14 the draw is open at hours 12 and 13 and closed at
        // 14. An endHour of 24 keeps hour 23 open, and two missing hours give 0 to 0, which no
        // hour satisfies.
        open = replyInt(entry.find("startHour"), "gacha config startHour", 0, 0, 24) <= hour &&
               hour < replyInt(entry.find("endHour"), "gacha config endHour", 0, 0, 24);
    }
    return open;
}

GachaType LotteryManager::getFreeGachaType() {
    if (isFree(kGachaDailyFree))
        return kGachaDailyFree;
    if (isFree(kGachaTimedFree))
        return kGachaTimedFree;
    return kGachaFriendPoints;
}

int LotteryManager::getPrice(GachaType type, const JSONNode& entry) {
    switch (type) {
    case kGachaGems:
        return static_cast<int>(
            getCount(kGachaGems) == 0
                ? replyInt(entry.find("firstGems"), "gacha config firstGems", 0, 0, INT_MAX)
                : replyInt(entry.find("gems"), "gacha config gems", 0, 0, INT_MAX));
    case kGachaFriendPoints:
    case kGachaHelperPoints:
        return static_cast<int>(replyInt(entry.find("pt"), "gacha config pt", 0, 0, INT_MAX));
    case kGachaElevenGems:
    case kGachaTutorial:
        return static_cast<int>(replyInt(entry.find("gems"), "gacha config gems", 0, 0, INT_MAX));
    default: // the free draws and numbers without a draw
        return 0;
    }
}

int LotteryManager::getPriceForType(GachaType type) {
    return getPrice(type, getTypeConfig(type));
}

std::string LotteryManager::getCurrencyText(GachaType type) {
    switch (type) {
    case kGachaGems:
    case kGachaElevenGems:
        return getLocalizedString("Gems");
    case kGachaFriendPoints:
    case kGachaHelperPoints:
        return getLocalizedString("PT");
    default: // the tutorial's draw names no unit, nor do the free ones
        return std::string();
    }
}

std::string LotteryManager::getPriceText(GachaType type) {
    // Both free types return before the entry is looked up, so their line appears even without a
    // configuration.
    if (type == kGachaTimedFree)
        return getLocalizedString("每日限时免费1次:");
    if (type == kGachaDailyFree)
        return getLocalizedString("每日免费1次");
    JSONNode entry = usableEntry(type);
    if (!entry.exists())
        return std::string();
    const std::string prefix =
        getLocalizedString(type == kGachaGems && getCount(kGachaGems) == 0 ? "第一次" : "每回");
    const long long cards = replyInt(entry.find("cardNum"), "gacha config cardNum", 0, 0, INT_MAX);
    const int price = getPrice(type, entry);
    const std::string unit = getCurrencyText(type);
    // A many-card draw names its card count instead of the prefix.
    if (cards < 2)
        return formatString(localizedFormat("%s:%d %s").c_str(), prefix.c_str(), price, unit.c_str());
    // With cardNum 11 and a price of 50 gems, the untranslated pattern gives "11连抽每回:50" followed
    // by the unit. A missing cardNum reads as 0 and takes the single-card line above.
    return formatString(localizedFormat("%d连抽每回:%d %s").c_str(), static_cast<int>(cards), price,
                        unit.c_str());
}
