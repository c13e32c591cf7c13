/*
 * Turns one player's JSON record into the values and short texts a screen shows. Most accessors
 * only name a key and leave the reading to text(), number() or figure(), which also settle what an
 * absent key gives. The two time texts instead go through formatTimeAgo or formatTimeLeft, which
 * measure against the server clock but print dates and hours in the device's time zone. Nothing is
 * kept between calls, so a shown time ages only when its screen asks again.
 */
#include "net/records/PlayerRecord.h"

#include <climits>
#include <ctime>

#include "net/json/ReplyFigures.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {

std::string text(const JSONNode& record, const char* key) {
    return record.find(key).asString();
}

// Keeps negative values, unlike figure(): the bounds handed to replyInt are int's own, the range
// the cast can hold.
int number(const JSONNode& record, const char* key, int missing = 0) {
    JSONNode value = record.find(key);
    return value.exists() ? static_cast<int>(replyInt(value, std::string("player record ") + key, missing,
                                                      INT_MIN, INT_MAX))
                          : missing;
}

// A figure of the record (coins, level, stamina...), read by the one rule for
// reply figures: whole, from 0 to the int's end.
int figure(const JSONNode& record, const char* key, int missing = 0) {
    JSONNode value = record.find(key);
    return value.exists() ? static_cast<int>(replyFigure(value, std::string("player record ") + key))
                          : missing;
}

long long serverNow() {
    return static_cast<long long>(TelCom::shared()->getServerTime());
}

std::string localTime(long long when, const char* format) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm parts{};
    if (!localtime_r(&t, &parts))
        return "";
    // strftime returns 0 when the text and its terminator do not fit, which gives ""; a date with
    // a four-digit year takes 11 of the 32 bytes.
    char out[32];
    return std::strftime(out, sizeof out, format, &parts) ? out : "";
}

} // namespace

std::string getUserUID(const JSONNode& record) {
    return text(record, "UID");
}
std::string getUserNick(const JSONNode& record) {
    return text(record, "userInfo_Nick");
}
std::string getUserHeadImg(const JSONNode& record) {
    return text(record, "userInfo_headImg");
}
JSONNode getUserHeadImgNode(const JSONNode& record) {
    return record.find("userInfo_headImg");
}
int getUserClass(const JSONNode& record) {
    return number(record, "userInfo_Class");
}
int getUserLevel(const JSONNode& record) {
    return figure(record, "userInfo_Lv");
}
int getUserExp(const JSONNode& record) {
    return figure(record, "userInfo_Exp");
}
int getUserBaseExp(const JSONNode& record) {
    return figure(record, "userInfo_baseExp");
}
int getUserNextExp(const JSONNode& record) {
    return figure(record, "userInfo_nextExp");
}
int getUserGems(const JSONNode& record) {
    return figure(record, "userInfo_Gems");
}
int getUserCoins(const JSONNode& record) {
    return figure(record, "userInfo_Coins");
}
int getUserPower(const JSONNode& record) {
    return figure(record, "userInfo_Power");
}
int getUserPowerMax(const JSONNode& record) {
    return figure(record, "userInfo_powerMax");
}
std::string getUserPowerTimer(const JSONNode& record) {
    return text(record, "userInfo_powerTimer");
}
int getUserPtVal(const JSONNode& record) {
    return figure(record, "userInfo_ptVal");
}
int getUserFriendsCount(const JSONNode& record) {
    return figure(record, "userInfo_friendsCount");
}
int getUserFriendsCountMax(const JSONNode& record) {
    return figure(record, "userInfo_friendsCountMax");
}
int getUserMissionIdx(const JSONNode& record) {
    return number(record, "userInfo_missionIdx");
}
int getCardMaxBuySize(const JSONNode& record) {
    // The 200 is for an absent key only: figure() does not pass its default on to replyFigure, so
    // a value that is no number gives 0.
    return figure(record, "userBag_cardMaxBuySize", 200);
}
int getRegGiftNum(const JSONNode& record) {
    return figure(record, "regGift_num");
}
int isFriend(const JSONNode& record) {
    return number(record, "isfrd");
}
int getHelpPt(const JSONNode& record) {
    return figure(record, "hlppt");
}

std::string getRegGiftUid(const JSONNode& record) {
    std::string uid = text(record, "regGift_uid");
    return uid == "0" ? "" : uid;
}

std::string getLastLoginText(const JSONNode& record) {
    // Without this check an absent key would read as 0 and show a date around the start of 1970.
    JSONNode when = record.find("lastLogin_Time");
    return when.exists() ? formatTimeAgo(replyInt(when, "player record lastLogin_Time", 0, 0, LLONG_MAX))
                         : "";
}

std::string getBattleHelperTimeText(const JSONNode& record) {
    // The value is a wait, not a moment, so the clock is added here and taken off again in
    // formatTimeLeft: 9000 shows 2 hours.
    JSONNode wait = record.find("battleHelper_Time");
    return wait.exists() ? formatTimeLeft(serverNow() +
                                          replyInt(wait, "player record battleHelper_Time", 0, 0, INT_MAX))
                         : "";
}

std::string formatTimeAgo(long long when) {
    const long long passed = serverNow() - when;
    const long long months = passed / 2592000;
    const long long days = passed / 86400;
    // 604799 seconds are still 6 days; 604800 make 7 and switch to the date. A time ahead of the
    // clock gives counts of 0 or below, which pass both tests by.
    if (months >= 1 || days >= 7)
        return localTime(when, "%Y-%m-%d");
    if (days >= 1)
        return std::to_string(days) + getLocalizedString("天以前");
    return localTime(when, "%H:%M");
}

std::string formatTimeLeft(long long when) {
    const long long left = when - serverNow();
    struct Unit {
        long long seconds;
        const char* word;
    };
    // Largest first, as the loop stops at the first unit that fits: 5400 seconds give 1 hour,
    // where minutes first would give 90. A month counts as 30 days. The words are keys looked up
    // at each call, so this static table holds no translated text.
    static const Unit units[] = {{2592000, "月"}, {86400, "天"}, {3600, "小时"}, {60, "分"}};
    std::string result = getLocalizedString("还有");
    for (const Unit& unit : units)
        if (left / unit.seconds >= 1)
            return result + std::to_string(left / unit.seconds) + getLocalizedString(unit.word);
    // Also reached when the moment has passed, since no quotient is then 1 or more.
    return result + getLocalizedString("最后1分钟");
}
