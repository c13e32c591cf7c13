#pragma once
// The login reply's "loginGift" record as the daily reward shows it, read
// once with its defaults. The server alone decides which day is due; these
// times are only shown. Anything missing or of the wrong type takes its
// default, so a damaged record still shows what it can:
//   begin time      "giftData"."beginTime", else now
//   end time        "giftData"."endTime", else the begin time
//   next begin      "loginGift_nextBeginTime", else the end time (0 or less:
//                   no next round shown)
//   next end        "loginGift_nextEndTime", else the next begin
//   reward end      "loginGift_endTime", else the next end
//   round           "loginGift_round", 0 when missing or outside 1 to 3
//   count           "loginGift_count", 0 when missing (no day due)
//   days            "giftData"."giftData", none when missing; the first
//                   kDailyRewardShownDays of a longer list (one warning line)
//   reward picture  "hash" + ".png" when it is a plain name (letters, digits,
//                   "_", "-") of a picture the game has, else "reward_img.png"
#include <string>
#include <vector>

#include "net/json/JSONNode.h"

// The days the reward's panel holds: two rows of five under its period line;
// a third row would fall over the next round's line and out of the panel. A
// day past them is no day of the list (START comes at once).
constexpr int kDailyRewardShownDays = 10;

struct DailyRewardDay {
    std::string type;     // "card" or a gift kind; "" when absent
    std::string picture;  // a resource name, checked (see dayPicture)
    long long amount = 0; // 0 for a card
    std::string text;     // the message on collecting; "" when absent
};

struct DailyReward {
    long long beginTime = 0, endTime = 0;
    long long nextBeginTime = 0, nextEndTime = 0;
    long long rewardEndTime = 0;
    std::string rewardPicture = "reward_img.png";
    int round = 0;
    int count = 0;
    std::vector<DailyRewardDay> days;

    // The index of today's day, or -1 when the count names no day of the list.
    int todayIndex() const;
    bool showsNextRound() const { return nextBeginTime > 0; }
};

// now: the device's clock, seconds since the epoch (the begin time's default).
DailyReward readDailyReward(const JSONNode& record, long long now);
DailyRewardDay readDailyRewardDay(const JSONNode& day);
// The localized key of a round's name ("第一回" ...), "" outside 1 to 3.
const char* dailyRewardRoundKey(int round);
// "MM-DD" of the time in the device's time zone.
std::string dailyRewardDate(long long time);
