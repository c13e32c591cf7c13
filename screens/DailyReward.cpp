/*
 * Reads the login reply's gift record into a plain struct in one pass, checking each field on its
 * own so that a damaged one costs only itself. The five times form a chain in which each result is
 * the next one's fallback, so the order of those reads matters. Days go through a reader of their
 * own that picks a picture by the day's type. The remaining functions turn the stored values into
 * what the screen shows: today's position, the round's key and a short date.
 */
#include "screens/DailyReward.h"

#include <climits>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "common/CardPictureFile.h"
#include "common/GiftPictureFile.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// A missing time takes the fallback without going through replyInt; a present one is read with 0
// as its lower bound.
long long timeOr(const JSONNode& value, const char* name, long long fallback) {
    return value.exists() ? replyInt(value, std::string("user/login ") + name, fallback, 0, LLONG_MAX)
                          : fallback;
}

// Signs and spaces are refused along with letters: with a limit of 6, "004217" passes, while "-1",
// "" and "1234567" do not.
bool isDigits(const std::string& text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Neither "/" nor "." passes, so a name from the reply cannot point into another directory once it
// becomes part of a path.
bool isPlainName(const std::string& text) {
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// The S_ISREG test turns away a directory that happens to have the picture's name.
bool resourceExists(const std::string& name) {
    struct stat info;
    return ::stat(getResourcePath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// count starts at 1 and the index at 0: a count of 1 gives 0, a count of 0 gives -1, and a count
// of 12 with ten days listed gives -1.
int DailyReward::todayIndex() const {
    const int index = count - 1;
    return index >= 0 && index < static_cast<int>(days.size()) ? index : -1;
}

DailyRewardDay readDailyRewardDay(const JSONNode& day) {
    DailyRewardDay out;
    const JSONNode type = day.find("type");
    out.type = type.isString() ? type.asString() : std::string();
    const JSONNode val = day.find("val");
    // The id may come as text or as a number. The number's fallback, -1, becomes the text "-1",
    // which isDigits refuses, so it ends at the placeholder as well.
    if (out.type == "card") {
        // A card id names its thumbnail: digits only, else the placeholder.
        const std::string id =
            val.isString()   ? val.asString()
            : val.isNumber() ? std::to_string(replyInt(val, "user/login loginGift card", -1, -1, INT_MAX))
                             : "";
        out.picture = isDigits(id, 6) ? cardThumbnailFile(id) : "1_unknown.pvr";
    } else {
        out.picture = giftPictureFile(out.type);
        // Only a number counts as an amount here; a val sent as text leaves 0.
        out.amount = val.isNumber() ? replyInt(val, "user/login loginGift val", 0, 0, INT_MAX) : 0;
    }
    const JSONNode text = day.find("text");
    if (text.isString())
        out.text = text.asString();
    return out;
}

DailyReward readDailyReward(const JSONNode& record, long long now) {
    DailyReward gift;
    const JSONNode round = record.find("giftData");
    // With now at 100 and no times in the record, all five become 100. A next begin sent as 0
    // stays 0, and a missing next end and reward end then become 0 too.
    gift.beginTime = timeOr(round.find("beginTime"), "beginTime", now);
    gift.endTime = timeOr(round.find("endTime"), "endTime", gift.beginTime);
    gift.nextBeginTime =
        timeOr(record.find("loginGift_nextBeginTime"), "loginGift_nextBeginTime", gift.endTime);
    gift.nextEndTime =
        timeOr(record.find("loginGift_nextEndTime"), "loginGift_nextEndTime", gift.nextBeginTime);
    gift.rewardEndTime = timeOr(record.find("loginGift_endTime"), "loginGift_endTime", gift.nextEndTime);

    const JSONNode hash = record.find("hash");
    // The name is checked before it reaches the file system; when either test fails, the struct's
    // default picture stays.
    if (hash.isString() && isPlainName(hash.asString()) && resourceExists(hash.asString() + ".png"))
        gift.rewardPicture = hash.asString() + ".png";

    const JSONNode roundNumber = record.find("loginGift_round");
    // An empty result leaves the struct's 0 in place. The bounds, 1 to 3 here and 1 to 1000 for
    // the count, keep the casts to int lossless.
    if (roundNumber.exists())
        if (const std::optional<long long> read =
                readReplyInt(roundNumber, "user/login loginGift_round", 1, 3))
            gift.round = static_cast<int>(*read);
    const JSONNode count = record.find("loginGift_count");
    if (count.exists())
        if (const std::optional<long long> read = readReplyInt(count, "user/login loginGift_count", 1, 1000))
            gift.count = static_cast<int>(*read);

    const JSONNode days = round.find("giftData");
    // The length is worked out once, before the loop. A damaged day still takes its place in the
    // list, because todayIndex goes by position and a dropped entry would shift the days after it.
    if (days.isArray())
        for (size_t i = 0, n = shownReplyEntries(days, "loginGift giftData", kDailyRewardShownDays); i < n;
             ++i)
            gift.days.push_back(readDailyRewardDay(days.at(i)));
    return gift;
}

const char* dailyRewardRoundKey(int round) {
    static const char* const kNames[] = {"第一回", "第二回", "第三回"};
    return round >= 1 && round <= 3 ? kNames[round - 1] : "";
}

std::string dailyRewardDate(long long time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // tm_mon counts from 0, hence the 1 added: the fifth of January gives "01-05".
    std::snprintf(text, sizeof text, "%02d-%02d", local.tm_mon + 1, local.tm_mday);
    return text;
}
