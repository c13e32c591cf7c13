// The daily login reward: the server's record on days 1, 5 and 10 of a
// round, collecting (saved at once, the message, the stamp), START into the
// game, and records the screen must survive.
#include "common/widgets/CCButton.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/support/CCUserSettings.h"
#include "screens/DailyReward.h"
#include "screens/TodayAwardIcon.h"
#include "screens/TodayAwardLayer.h"
#include "tests/screens/StartupScreenTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

namespace {

using startupscreen::StartupScreenTest;

// Checks the daily reward screen with two kinds of record: those the test server gives for a run
// of logins, and JSON written into the tests, much of it malformed. The logins move serverNow,
// which the device clock reads too, and the record goes to showReward, which puts the scene up and
// hands back its layer. The tests then read day items, icons, stamp and START from that layer, or
// tap them and look at the saved flag and the acts sent. Two tests call the record readers alone.
class TodayAwardLayerGLTest : public StartupScreenTest {
protected:
    void SetUp() override {
        StartupScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // The clock captures the fixture and reads serverNow when asked, so the days added in
        // loginGiftOfDay move the device along with the server.
        TelCom::shared()->setDeviceClock([this] { return serverNow; });
        // A named player, whose logins bring the days' rewards.
        ASSERT_NO_FATAL_FAILURE(createPlayer());
    }
    // The server's record of the login on the nth day of play.
    JSONNode loginGiftOfDay(int day) {
        // Only the last login's gift is kept. The clock moves on after each login, so on return it
        // stands a day past the record, and a second call goes on from there instead of starting
        // over.
        JSONNode gift;
        for (int i = 0; i < day; ++i) {
            gift = act("user/login").retData.find("loginGift");
            serverNow += 86400;
        }
        return gift;
    }
    TodayAwardLayer* showReward(const JSONNode& record) {
        show(TodayAwardLayer::scene(record));
        advance(0.1);
        return findNodeOfType<TodayAwardLayer>(runningScene());
    }
    static bool startShown(TodayAwardLayer* layer) {
        // A missing button counts as not shown, so false covers both cases.
        return layer->getStartButton() && layer->getStartButton()->getIsVisible();
    }
    static TodayAwardIcon* iconOf(CCMenuItem* item) {
        return dynamic_cast<TodayAwardIcon*>(item->getChildByTag(TodayAwardIcon::kTag));
    }
    static bool savedGift() {
        const bool gift = CCUserSettings::sharedUserSettings()->getBoolForKey("hasGift", false);
        CCUserSettings::purgeSharedUserSettings();
        return gift;
    }

    // The shown dates are local: one zone for every run.
    ScopedEnv zone{"TZ", "UTC"};
};

TEST_F(TodayAwardLayerGLTest, TheDayDueBlinksDaysBeforeAreStampedAndEveryFifthRewardShowsAhead) {
    struct Case {
        int day;
        const char* frame;
    };
    for (const Case& c : {Case{1, "screens/daily_reward_day1"}, Case{4, "screens/daily_reward_day5"},
                          Case{5, "screens/daily_reward_day10"}}) {
        SCOPED_TRACE(c.day);
        // Days played so far: 1, then 4 more (day 5), then 5 more (day 10).
        const JSONNode record = loginGiftOfDay(c.day);
        TodayAwardLayer* layer = showReward(record);
        ASSERT_NE(layer, nullptr);
        const int today = layer->getReward().todayIndex();
        ASSERT_GE(today, 0);
        ASSERT_EQ(layer->getReward().days.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            CCMenuItem* item = layer->getDayItem(i);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getIsEnabled(), i == today);
            // Icons show on the days before today and on each fifth day: with today at 4 they are
            // seen at 0 to 3 by the first half, at 4 and 9 by the second, and 5 to 8 stay bare.
            EXPECT_EQ(iconOf(item)->getIsVisible(), i < today || (i + 1) % 5 == 0);
            EXPECT_EQ(item->numberOfRunningActions(), i == today ? 1u : 0u) << "only today blinks";
        }
        EXPECT_FALSE(startShown(layer));
        // The frame at the top of the blink: today's frame fully shown.
        layer->getDayItem(today)->stopAllActions();
        // Stopping the blink leaves the opacity wherever the fade had got to; 255 makes the
        // picture the same on each run.
        dynamic_cast<CCMenuItemSprite*>(layer->getDayItem(today))->setOpacity(255);
        EXPECT_TRUE(expectFrame(c.frame));
    }
}

TEST_F(TodayAwardLayerGLTest, CollectingIsSavedAtOnceShowsStartAndTheMessageWhoseOkStampsTheDay) {
    // The flag starts out true, so the false read after the tap comes from collecting and not from
    // a missing key. The flush has to come before the purge, which drops the shared object.
    CCUserSettings::sharedUserSettings()->setBoolForKey("hasGift", true);
    CCUserSettings::sharedUserSettings()->flush();
    CCUserSettings::purgeSharedUserSettings();
    TodayAwardLayer* layer = showReward(loginGiftOfDay(2));
    ASSERT_NE(layer, nullptr);
    CCMenuItem* today = layer->getDayItem(1);
    tap(today);
    advance(0.5);
    EXPECT_FALSE(savedGift()) << "saved before START";
    EXPECT_TRUE(startShown(layer));
    EXPECT_FALSE(today->getIsEnabled());
    EXPECT_TRUE(iconOf(today)->getIsVisible());
    ASSERT_NE(layer->getStamp(), nullptr);
    EXPECT_FALSE(layer->getStamp()->getIsVisible()) << "the stamp waits for the message";
    EXPECT_EQ(modalTexts(), (std::vector<std::string>{layer->getReward().days[1].text, "恭喜你!", "OK"}));
    ASSERT_NO_FATAL_FAILURE(closeModal());
    // Closing the message is what brings the stamp, which was there but hidden until now.
    EXPECT_TRUE(layer->getStamp()->getIsVisible());
    EXPECT_TRUE(expectFrame("screens/daily_reward_collected"));

    tap(layer->getStartButton());
    // START sends acts before it enters the game, so the replies are awaited first; the last act
    // has to be task/all, and the game is entered once.
    ASSERT_TRUE(waitForReplies());
    advance(0.2);
    EXPECT_EQ(seenActs().back(), "task/all");
    EXPECT_EQ(entered, 1);
}

TEST_F(TodayAwardLayerGLTest, ARecordWithNoDayToCollectStillLetsThePlayerStart) {
    struct Case {
        const char* name;
        const char* record;
        int days;
    };
    // None of these records has a day to collect. The last number is how many days survive
    // reading: a count of 0 or 11 keeps the one listed day but points outside it, while a missing
    // list, an object in place of the array or a record that is no object leaves none.
    const Case cases[] = {
        {"count 0",
         R"({"loginGift_round":1,"loginGift_count":0,"giftData":{"giftData":[{"type":"coin","val":5}]}})", 1},
        {"count past the days",
         R"({"loginGift_round":1,"loginGift_count":11,"giftData":{"giftData":[{"type":"coin","val":5}]}})",
         1},
        {"no giftData", R"({"loginGift_round":2,"loginGift_count":1})", 0},
        {"day list no array", R"({"loginGift_round":2,"loginGift_count":1,"giftData":{"giftData":{"a":1}}})",
         0},
        {"round outside", R"({"loginGift_round":9,"loginGift_count":3,"giftData":{"giftData":[]}})", 0},
        {"not an object", R"([1,2])", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TodayAwardLayer* layer = showReward(*JSONNode::parse(c.record));
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(startShown(layer));
        EXPECT_EQ(layer->getReward().days.size(), static_cast<size_t>(c.days));
        for (int i = 0; i < c.days; ++i)
            EXPECT_FALSE(layer->getDayItem(i)->getIsEnabled());
    }
}

TEST(DailyRewardRecord, DefaultsApplyToMissingOrIllTypedTimes) {
    struct Case {
        const char* name;
        const char* record;
        long long begin, end, nextBegin, nextEnd, rewardEnd;
    };
    // Missing times fall back in a chain: begin and end take the second argument, 100, the next
    // round's begin takes this round's end, and the two after it follow. With only 10 and 20
    // given, the last three read 20. A next begin given as 0 is kept and passed on, so the last
    // two read 0 and not 2.
    const Case cases[] = {
        {"none", "{}", 100, 100, 100, 100, 100},
        {"only the round", R"({"giftData":{"beginTime":10,"endTime":20}})", 10, 20, 20, 20, 20},
        {"texts for times", R"({"giftData":{"beginTime":"ten","endTime":[20]},"loginGift_endTime":"x"})", 100,
         100, 100, 100, 100},
        {"all", R"({"giftData":{"beginTime":1,"endTime":2},"loginGift_nextBeginTime":3,
                    "loginGift_nextEndTime":4,"loginGift_endTime":5})",
         1, 2, 3, 4, 5},
        {"no next round", R"({"giftData":{"beginTime":1,"endTime":2},"loginGift_nextBeginTime":0})", 1, 2, 0,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DailyReward gift = readDailyReward(*JSONNode::parse(c.record), 100);
        EXPECT_EQ(gift.beginTime, c.begin);
        EXPECT_EQ(gift.endTime, c.end);
        EXPECT_EQ(gift.nextBeginTime, c.nextBegin);
        EXPECT_EQ(gift.nextEndTime, c.nextEnd);
        EXPECT_EQ(gift.rewardEndTime, c.rewardEnd);
        // A missing next begin still shows a next round, as it takes the round's end; an explicit
        // 0 turns it off.
        EXPECT_EQ(gift.showsNextRound(), c.nextBegin > 0);
    }
    EXPECT_STREQ(dailyRewardRoundKey(0), "");
    EXPECT_STREQ(dailyRewardRoundKey(3), "第三回");
    EXPECT_STREQ(dailyRewardRoundKey(4), "");
}

TEST_F(TodayAwardLayerGLTest, OnlyNamesOfTheExpectedShapeReachTheFileLoader) {
    struct Case {
        const char* day;
        const char* picture;
        long long amount;
    };
    // A card's picture is built from val, text or number, when it is plain like 5; else the
    // unknown card stands in, and a card has no amount. Other gifts are pictured by type, and
    // their amount counts only as a JSON number: coin 500 gives 500, gem "500" gives 0. An unknown
    // type changes the picture but keeps the amount.
    const Case cases[] = {
        {R"({"type":"card","val":"5"})", "1_5.pvr", 0},
        {R"({"type":"card","val":5})", "1_5.pvr", 0},
        {R"({"type":"card","val":"../../etc/passwd"})", "1_unknown.pvr", 0},
        {R"({"type":"card","val":"5.pvr"})", "1_unknown.pvr", 0},
        {R"({"type":"card"})", "1_unknown.pvr", 0},
        {R"({"type":"coin","val":500})", "gift_coin.png", 500},
        {R"({"type":"gem","val":"500"})", "gift_gem.png", 0},
        {R"({"type":"../x","val":1})", "gift_unknown.png", 1},
        {R"({"val":1})", "gift_unknown.png", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const DailyRewardDay day = readDailyRewardDay(*JSONNode::parse(c.day));
        EXPECT_EQ(day.picture, c.picture);
        EXPECT_EQ(day.amount, c.amount);
    }
    // The default picture covers three cases: a path in place of a name, a name of the right shape
    // that stands for no picture, and a value that is no text.
    for (const char* hash : {R"({"hash":"../../x"})", R"({"hash":"no_such_picture"})", R"({"hash":7})"})
        EXPECT_EQ(readDailyReward(*JSONNode::parse(hash), 0).rewardPicture, "reward_img.png") << hash;
    EXPECT_EQ(readDailyReward(*JSONNode::parse(R"({"hash":"get_icon"})"), 0).rewardPicture, "get_icon.png");
}

// A round of twenty days: the panel holds two rows of five; the days past them
// are said once and drawn nowhere, so no day leaves the panel or covers START.
// Day 12 of such a round names no day shown: START comes at once.
TEST_F(TodayAwardLayerGLTest, ALongRoundDrawsOnlyTheDaysItsPanelHolds) {
    std::string days = "[";
    for (int i = 0; i < 20; ++i)
        days += (i ? "," : "") + std::string(R"({"type":"coin","val":)") + std::to_string(i + 1) + "}";
    days += "]";
    for (int count : {3, 12}) {
        SCOPED_TRACE(count);
        LogCapture log;
        TodayAwardLayer* layer =
            showReward(*JSONNode::parse(R"({"loginGift_round":1,"loginGift_count":)" + std::to_string(count) +
                                        R"(,"giftData":{"giftData":)" + days + "}}"));
        ASSERT_NE(layer, nullptr);
        // The reward itself holds the shortened list, so the cut isn't left to the drawing.
        EXPECT_EQ(layer->getReward().days.size(), size_t(kDailyRewardShownDays));
        EXPECT_EQ(log.count(CCLogLevel::Warning, "giftData"), 1u);
        EXPECT_EQ(startShown(layer), count > kDailyRewardShownDays);
        EXPECT_EQ(layer->getDayItem(kDailyRewardShownDays), nullptr);
        const CCRect panel = screenRect(layer->getBackground()->getChildByTag(TodayAwardLayer::kTagPanel));
        const CCRect start = screenRect(layer->getStartButton());
        for (int i = 0; i < kDailyRewardShownDays; ++i) {
            const CCRect day = screenRect(layer->getDayItem(i));
            EXPECT_GE(day.origin.x, panel.origin.x) << i;
            EXPECT_GE(day.origin.y, panel.origin.y) << i;
            EXPECT_LE(CCRect::CCRectGetMaxX(day), CCRect::CCRectGetMaxX(panel)) << i;
            EXPECT_LE(CCRect::CCRectGetMaxY(day), CCRect::CCRectGetMaxY(panel)) << i;
            // Checked for count 3 as well, where START is still hidden: its place has to stay free
            // for when it appears.
            EXPECT_FALSE(CCRect::CCRectIntersectsRect(day, start)) << i;
        }
    }
}

} // namespace
