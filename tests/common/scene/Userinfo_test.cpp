// The player header bar: what it shows of the login record, the stamina it
// counts between replies (on the stepped server clock), the counting coins,
// the level-up, refresh, tips, the saved task result it starts from, and the
// share results it receives.
#include "common/header/Userinfo.h"

#include <climits>
#include <string>

#include "common/header/PowerClock.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/DValueLabel_TTF.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/scene/MenuSceneTest.h"

namespace {

// The tests here change the login record, build the shared header from it, and compare the
// header's labels and bars with the figures expected. The header reads the record when it is made,
// so a test that changes the record afterwards must call refresh, or purge the header and ask for
// it again. PowerClock is shared state of its own: it outlives a purged header, which is why the
// table tests reset it between rows. Time passes in three ways: advance runs frames, update(1) is
// one tick called by hand, and stepDeviceClock moves the clock while nothing ticks.
class UserinfoTest : public MenuSceneTest {
protected:
    // A scene holding the attached header, on screen.
    Userinfo* showHeader() {
        // The header is the shared one, so calling this a second time would attach the same header
        // to a new scene rather than rebuild it. Record members must be set before this call if
        // the header is to start from them.
        CCScene* scene = CCScene::node();
        Userinfo* header = Userinfo::sharedUserinfo();
        header->attachTo(scene);
        show(scene);
        return header;
    }
    // A null label reads as "(none)", so a missing label fails the comparison with a readable text
    // instead of crashing the run.
    static std::string text(CCLabelTTF* label) { return label ? label->getString() : "(none)"; }
    static bool shown(CCNode* node) { return node && node->getIsVisible(); }
    static PowerClock& clock() { return PowerClock::shared(); }
    // The stamp that many seconds before the server's now.
    void stampPowerTimer(long long secondsAgo) {
        // The stamp is taken from the server's clock, the same one the header measures elapsed
        // stamina time against. With power 15 of 20, a stamp 100 s old leaves 5 * 600 - 100 = 2900
        // s to count.
        setMember("userInfo_powerTimer", JSONNode(serverNow() - secondsAgo));
    }
};

TEST_F(UserinfoTest, ShowsTheLoginRecordWithTheIconOfTheClass) {
    Userinfo* header = showHeader();
    EXPECT_EQ(text(header->getNickLabel()), "Tester");
    EXPECT_EQ(text(header->getLevelLabel()), "5");
    EXPECT_EQ(text(header->getGemsLabel()), "30");
    EXPECT_EQ(text(header->getCoinsLabel()), "5,000");
    EXPECT_EQ(text(header->getPowerLabel()), "20/30");
    EXPECT_FLOAT_EQ(header->getExpBar()->getPercentage(), 20.f);
    EXPECT_TRUE(shown(header->getTimeLabel()));
    EXPECT_EQ(header->getHeaderLayer()->getPositionInPixels().y, 960.f);
    // The stamina icon's picture ends before the timer's text begins.
    CCSpriteFrame* bolt =
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("newhead_energyIcon.png");
    ASSERT_NE(bolt, nullptr);
    CCSprite* icon = nullptr;
    // The icon is found by the frame it displays, so the test does not depend on the order of the
    // layer's children. If two children showed this frame, the later one would be measured.
    for (CCObject* child : *header->getHeaderLayer()->getChildren())
        if (auto* sprite = dynamic_cast<CCSprite*>(child); sprite && sprite->isFrameDisplayed(bolt))
            icon = sprite;
    ASSERT_NE(icon, nullptr);
    EXPECT_LT(CCRect::CCRectGetMaxX(screenRect(icon)),
              CCRect::CCRectGetMinX(screenRect(header->getTimeLabel())));
    EXPECT_TRUE(expectFrame("header/login_record"));

    const struct {
        int playerClass;
        const char* frame;
    } icons[] = {
        {1, "DragonItem_1.png"}, {2, "DragonItem_0.png"}, {3, "DragonItem_2.png"}, {0, "DragonItem_2.png"}};
    // Classes 3 and 0 share one picture, so a record whose class is 0 still gets an icon.
    for (const auto& icon : icons) {
        // The icon is chosen while the header is being made. Without the purge, the header of the
        // previous row would be returned with its old icon.
        Userinfo::purgeUserinfo();
        setMember("userInfo_Class", JSONNode(icon.playerClass));
        CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(icon.frame);
        ASSERT_NE(frame, nullptr) << icon.frame;
        EXPECT_TRUE(Userinfo::sharedUserinfo()->getClassIcon()->isFrameDisplayed(frame)) << icon.playerClass;
    }
}

// Figures at the int's end show what their places hold, each inside its
// place: the coins from the screen's edge, the stamina after its countdown,
// the gems after the stamina.
TEST_F(UserinfoTest, HugeFiguresShowWhatTheirPlacesHold) {
    // Each of these members becomes 2,147,483,647. The coins and gems are shown as eight digits at
    // most and the stamina as three on either side of the slash, so the text stops at those limits
    // instead of growing into its neighbour.
    for (const char* name : {"userInfo_Coins", "userInfo_Gems", "userInfo_Power", "userInfo_powerMax"})
        setMember(name, JSONNode(INT_MAX));
    Userinfo* header = showHeader();
    EXPECT_EQ(text(header->getCoinsLabel()), "99,999,999");
    EXPECT_EQ(text(header->getGemsLabel()), "99,999,999");
    EXPECT_EQ(text(header->getPowerLabel()), "999/999");
    // From left to right the order checked is coins, countdown, stamina, gems. The rectangles are
    // on a screen 320 wide, so 0 and 320 are the outer limits of the row.
    EXPECT_GE(CCRect::CCRectGetMinX(screenRect(header->getCoinsLabel())), 0.f);
    EXPECT_GT(CCRect::CCRectGetMinX(screenRect(header->getPowerLabel())),
              CCRect::CCRectGetMaxX(screenRect(header->getTimeLabel())));
    EXPECT_GT(CCRect::CCRectGetMinX(screenRect(header->getGemsLabel())),
              CCRect::CCRectGetMaxX(screenRect(header->getPowerLabel())));
    EXPECT_LE(CCRect::CCRectGetMaxX(screenRect(header->getGemsLabel())), 320.f);
    // A count on from there stays there.
    header->setCoins(INT_MAX);
    advance(3);
    EXPECT_EQ(text(header->getCoinsLabel()), "99,999,999");
}

TEST_F(UserinfoTest, ARecordMissingMembersShowsTheDefaults) {
    // An empty object replaces the whole record, so each figure has to come from the header's own
    // defaults. The maximum of 0 also means that there is no countdown to show.
    TelCom::shared()->setUserInfo(JSONNode::object());
    Userinfo* header = Userinfo::sharedUserinfo();
    EXPECT_EQ(text(header->getNickLabel()), "");
    EXPECT_EQ(text(header->getLevelLabel()), "0");
    EXPECT_EQ(text(header->getCoinsLabel()), "0");
    EXPECT_EQ(text(header->getPowerLabel()), "0/0");
    EXPECT_FALSE(shown(header->getTimeLabel()));
    EXPECT_FLOAT_EQ(header->getPowerBar()->getPercentage(), 0.f);
    EXPECT_FLOAT_EQ(header->getExpBar()->getPercentage(), 0.f);
    header->update(1); // nothing to count, nothing written
    // The two members are treated differently when absent: adding experience creates userInfo_Exp
    // with the sum 0 + 7, while the stamina tick leaves userInfo_Power out of the record.
    header->addExp(7); // experience starts from 0
    EXPECT_EQ(record().find("userInfo_Exp").asInt(), 7);
    EXPECT_FALSE(record().has("userInfo_Power"));
}

TEST_F(UserinfoTest, BarPercentages) {
    // The stamina bar is power / powerMax, and the experience bar is the part of the current
    // level's span already covered: 120 between 100 and 200 gives (120 - 100) / (200 - 100) = 20
    // %. The 3,000,000,000 row would overflow if experience passed through a 32-bit int.
    const struct {
        int power, powerMax;
        long long exp, baseExp, nextExp;
        float powerBar, expBar;
    } cases[] = {
        {15, 20, 120, 100, 200, 75.f, 20.f},
        {20, 20, 100, 100, 200, 99.5f, 0.f},                        // full shows just short of the end
        {199, 200, 5, 0, 10, 99.5f, 50.f},                          // 99.5 % rounds up the same way
        {99, 100, 3'000'000'000LL, 0, 6'000'000'000LL, 99.f, 50.f}, // 64-bit experience
        {5, 0, 7, 7, 7, 0.f, 0.f},                                  // a zero maximum and an empty span show 0
    };
    for (const auto& c : cases) {
        Userinfo::purgeUserinfo();
        // Purging the header alone would leave the last row's stamina count in the shared clock,
        // and the new header would carry on from it instead of starting from this row's record.
        PowerClock::shared() = PowerClock();
        setMember("userInfo_Power", JSONNode(c.power));
        setMember("userInfo_powerMax", JSONNode(c.powerMax));
        setMember("userInfo_Exp", JSONNode(c.exp));
        setMember("userInfo_baseExp", JSONNode(c.baseExp));
        setMember("userInfo_nextExp", JSONNode(c.nextExp));
        Userinfo* header = Userinfo::sharedUserinfo();
        EXPECT_FLOAT_EQ(header->getPowerBar()->getPercentage(), c.powerBar) << c.power << "/" << c.powerMax;
        EXPECT_FLOAT_EQ(header->getExpBar()->getPercentage(), c.expBar) << c.exp;
    }
}

// Stamina between replies: one point each 600 s, counted by the tick, caught
// up over the seconds no tick ran when a header is made again.
TEST_F(UserinfoTest, StaminaCountsAndCatchesUp) {
    // The stamp sentinels are negative so that they cannot be mistaken for a real age, where 0
    // means stamped right now. kAbsent stands in the recordPower column for a record that must
    // still have no such member.
    constexpr long long kNoStamp = -1;
    constexpr long long kUnreadableStamp = -2;
    constexpr int kAbsent = -1;
    // The countdown holds the seconds until stamina is full, not until the next point. It starts
    // as (powerMax - power) * 600 less the age of the stamp, so 15 of 20 stamped 100 s ago gives
    // 3000 - 100 = 2900. A point is due whenever it stands on a multiple of 600.
    const struct {
        const char* name;
        int power, powerMax;
        long long stampAgo;
        bool recordHasPower;
        long long awayBeforeRecreating; // -1: one header only
        int recordPowerWhileAway;       // the server's own change meanwhile; -1 none
        int spend;
        int ticks;
        // expected
        int shownPower;
        // At rest the countdown is -1, one tick after it reached 0. The row "full" therefore still
        // expects 0 after tick 2901, and "resting when full" expects -1 after tick 2902.
        int countdown;
        // The text is the countdown's remainder by 600, so 2900 reads 500 s, or 08:20. A tick
        // writes it before counting down: tick 500 sees 2401, shows 00:01 and leaves 2400. Tick
        // 501 then sees 2400, adds the point, shows 00:00 and leaves 2399.
        const char* timeText; // null: hidden
        int recordPower;
    } cases[] = {
        {"first creation", 15, 20, 100, true, -1, -1, 0, 0, 15, 2900, "TIME 08:20", 15},
        {"no point in 500 ticks", 15, 20, 100, true, -1, -1, 0, 500, 15, 2400, "TIME 00:01", 15},
        {"the point on tick 501", 15, 20, 100, true, -1, -1, 0, 501, 16, 2399, "TIME 00:00", 16},
        {"one short of full", 15, 20, 100, true, -1, -1, 0, 2900, 19, 0, "TIME 00:01", 19},
        {"full", 15, 20, 100, true, -1, -1, 0, 2901, 20, 0, nullptr, 20},
        {"resting when full", 15, 20, 100, true, -1, -1, 0, 2902, 20, -1, nullptr, 20},
        {"spending when full", 20, 20, 0, true, -1, -1, 5, 0, 15, 2999, "TIME 09:59", 20},
        {"then a point at 2400", 20, 20, 0, true, -1, -1, 5, 600, 16, 2399, "TIME 00:00", 16},
        {"re-created 1250 s later", 15, 20, 100, true, 1250, -1, 0, 0, 17, 1650, "TIME 07:30", 17},
        {"no member to write", 0, 20, 100, false, -1, -1, 0, 501, 1, 11399, "TIME 00:00", kAbsent},
        {"a missing stamp is now", 15, 20, kNoStamp, true, -1, -1, 0, 0, 15, 3000, "TIME 00:00", 15},
        {"an unreadable stamp is now", 15, 20, kUnreadableStamp, true, -1, -1, 0, 0, 15, 3000, "TIME 00:00",
         15},
        // The catch-up counts the 600 s marks the countdown passes: 2400 here.
        {"away 550 s across a mark", 15, 20, 100, true, 550, -1, 0, 0, 16, 2350, "TIME 09:10", 16},
        // Points due beyond what the server's record shows: the count goes on
        // from there instead of stalling at -1.
        {"away past the end, still below", 15, 20, 100, true, 3000, 10, 0, 0, 15, 3000, "TIME 00:00", 15},
        {"and it still counts", 15, 20, 100, true, 3000, 10, 0, 601, 17, 2399, "TIME 00:00", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Userinfo::purgeUserinfo();
        // A clock left over from the previous row would make this creation count as a return after
        // an absence, and the row's own stamp would not set the countdown.
        PowerClock::shared() = PowerClock();
        // The record is rebuilt for each row because the ticks write counted points back into it.
        // Members are erased before they are pushed, so that no name appears twice and the absent
        // cases are really absent.
        JSONNode fresh = loginRecord();
        fresh.erase("userInfo_Power");
        if (c.recordHasPower)
            fresh.push_back("userInfo_Power", JSONNode(c.power));
        fresh.erase("userInfo_powerMax");
        fresh.push_back("userInfo_powerMax", JSONNode(c.powerMax));
        fresh.erase("userInfo_powerTimer");
        if (c.stampAgo == kUnreadableStamp)
            fresh.push_back("userInfo_powerTimer", JSONNode("soon"));
        else if (c.stampAgo != kNoStamp)
            fresh.push_back("userInfo_powerTimer", JSONNode(serverNow() - c.stampAgo));
        TelCom::shared()->setUserInfo(fresh);

        Userinfo* header = Userinfo::sharedUserinfo();
        if (c.awayBeforeRecreating >= 0) {
            // The purge must come before the clock is stepped, since the stamp it writes marks the
            // start of the absence. The new header takes the elapsed time off the countdown that
            // was kept: 2900 - 1250 = 1650, which passes 2400 and 1800 and so adds two points to
            // 15.
            Userinfo::purgeUserinfo(); // stamps the timer
            EXPECT_EQ(record().find("userInfo_powerTimer").asInt(), serverNow());
            stepDeviceClock(c.awayBeforeRecreating);
            // Points caught up are added to the record's power, not to the power last shown. With
            // 10 in the record, 3000 s away passes the five marks from 2400 down to 0 and gives
            // 15. That is five short of full, so the countdown restarts at 3000.
            if (c.recordPowerWhileAway >= 0)
                setMember("userInfo_Power", JSONNode(c.recordPowerWhileAway));
            header = Userinfo::sharedUserinfo();
        }
        // Spending changes the shown stamina and the countdown but not the record. In the row
        // "spending when full" the record still says 20 while the header shows 15, and the next
        // counted point is what writes 16.
        if (c.spend)
            header->spendPower(c.spend);
        for (int i = 0; i < c.ticks; ++i)
            header->update(1);

        EXPECT_EQ(clock().power, c.shownPower);
        EXPECT_EQ(clock().countdown, c.countdown);
        EXPECT_EQ(text(header->getPowerLabel()),
                  std::to_string(c.shownPower) + "/" + std::to_string(c.powerMax));
        EXPECT_EQ(shown(header->getTimeLabel()), c.timeText != nullptr);
        if (c.timeText) {
            EXPECT_EQ(text(header->getTimeLabel()), c.timeText);
        }
        // A counted point updates the member only where the record already has it, so the row
        // without one must end without one although the header shows 1.
        if (c.recordPower == kAbsent)
            EXPECT_FALSE(record().has("userInfo_Power"));
        else
            EXPECT_EQ(record().find("userInfo_Power").asInt(), c.recordPower);
    }
}

// Here nothing calls update by hand: attaching the header to a running scene is what makes it
// tick.
TEST_F(UserinfoTest, TheTickRunsEverySecondWhileAttached) {
    stampPowerTimer(100);
    setMember("userInfo_Power", JSONNode(15));
    setMember("userInfo_powerMax", JSONNode(20));
    showHeader();
    const int start = clock().countdown;
    advance(3.0);
    // Three seconds of frames may hold two or three ticks, depending on where the timer's first
    // frame falls, so a range is checked.
    EXPECT_GE(clock().countdown, start - 3);
    EXPECT_LE(clock().countdown, start - 2);
    // Raising the maximum by 5 also fills the stamina, giving 25/25 rather than 15/25. The timer's
    // text disappears at once, but the countdown goes to -1 only with the next tick.
    Userinfo::sharedUserinfo()->raisePowerMax(5);
    EXPECT_EQ(text(Userinfo::sharedUserinfo()->getPowerLabel()), "25/25");
    EXPECT_FALSE(shown(Userinfo::sharedUserinfo()->getTimeLabel()));
    advance(1.0);
    EXPECT_EQ(clock().countdown, -1);
    // A tick at rest leaves the bar at 99.9, where a newly made full header shows 99.5.
    EXPECT_FLOAT_EQ(Userinfo::sharedUserinfo()->getPowerBar()->getPercentage(), 99.9f);
}

TEST_F(UserinfoTest, CoinsCountOverTwoSecondsGrouped) {
    Userinfo* header = showHeader();
    header->setCoins(12'345);
    // One second is half the count, so the label must have left 5,000 without reaching 12,345. The
    // comma shows that the figures in between are grouped too.
    advance(1.0);
    const std::string midway = text(header->getCoinsLabel());
    EXPECT_NE(midway, "5,000");
    EXPECT_NE(midway, "12,345");
    EXPECT_NE(midway.find(','), std::string::npos) << midway;
    // A new amount while counting: the count ends on it, not beside it.
    header->setCoins(1'000'000);
    advance(2.2);
    EXPECT_EQ(text(header->getCoinsLabel()), "1,000,000");
}

TEST_F(UserinfoTest, ALevelUpShowsAtOnceAndEmptiesTheBarHalfASecondLater) {
    Userinfo* header = showHeader();
    header->setLevel(12);
    // A level of -1 means one more than the level shown, so 12 becomes 13.
    header->setLevel(-1);
    EXPECT_EQ(text(header->getLevelLabel()), "13");
    // The two checks enclose the half second: after 0.4 s the bar still shows its old 20 %, and
    // after 0.6 s it is empty.
    advance(0.4);
    EXPECT_FLOAT_EQ(header->getExpBar()->getPercentage(), 20.f);
    advance(0.2);
    EXPECT_FLOAT_EQ(header->getExpBar()->getPercentage(), 0.f);
    // The delayed call never outlives the header.
    header->setLevel(-1);
    Userinfo::purgeUserinfo();
    // This runs past the half second with the header already gone. A call still scheduled would
    // then reach a destroyed object.
    advance(1.0);
}

TEST_F(UserinfoTest, RefreshShowsTheRecordAndCatchesStaminaUpOnlyWhenAsked) {
    // With 20 of 30 the countdown starts at 10 * 600 - 1 = 5999, and the next mark is 5400. A
    // stamp of this very second would start it at 6000, which is itself a mark.
    stampPowerTimer(1); // the next point in ten minutes, not at the first tick
    Userinfo* header = showHeader();
    EXPECT_EQ(clock().power, 20);
    setMember("userInfo_Nick", JSONNode("Renamed"));
    setMember("userInfo_Gems", JSONNode(1234));
    setMember("userInfo_Coins", JSONNode(7000));
    setMember("userInfo_Exp", JSONNode(150));
    setMember("userInfo_Power", JSONNode(25));
    // An argument of 0 leaves stamina alone, so the clock stays at 20 while the record already
    // says 25. The later call with 1 takes it over.
    header->refresh(0);
    // The coins count to their new amount over two seconds, so the labels are read only after that
    // time.
    advance(2.5);
    EXPECT_EQ(text(header->getNickLabel()), "Renamed");
    EXPECT_EQ(text(header->getGemsLabel()), "1,234");
    EXPECT_EQ(text(header->getCoinsLabel()), "7,000");
    EXPECT_FLOAT_EQ(header->getExpBar()->getPercentage(), 50.f);
    EXPECT_EQ(text(header->getLevelLabel()), "5"); // the level stays
    EXPECT_EQ(clock().power, 20);
    TelCom::shared()->refreshUserinfo(1); // as the registry does after a reply
    EXPECT_EQ(clock().power, 25);
    EXPECT_EQ(text(header->getPowerLabel()), "25/30");
}

TEST_F(UserinfoTest, TipsGoToTheMarqueeOnlyWhileAHeaderExists) {
    // A tip given without a header must not create one, which would happen if the function simply
    // asked for the shared header.
    showHeaderTip("没有头部", 0);
    EXPECT_FALSE(Userinfo::hasSharedUserinfo());
    Userinfo* header = showHeader();
    ZTMarquee* marquee = ZTMarquee::create(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_NE(marquee, nullptr);
    runningScene()->addChild(marquee);
    // The marquee is already in the scene, but the header knows of it only after setTipMarquee. A
    // tip given before that is dropped, not kept for later.
    showHeaderTip("有提示", 0); // no marquee yet: nothing
    EXPECT_TRUE(marquee->getTexts().empty());
    header->setTipMarquee(marquee);
    showHeaderTip("卡片已满", 3);
    EXPECT_EQ(marquee->getTexts(), std::vector<std::string>{"卡片已满"});
}

TEST_F(UserinfoTest, ASavedTaskResultShowsTheRecordFromBeforeAndKeepsTheNewOne) {
    JSONNode saved;
    // While the header is being made it hands the current record to saveUserInfoAfter, then puts
    // the record from loadUserInfoBefore in its place if that is a usable object. The copy is
    // taken before the swap, so saved holds 5000 coins even in the row that goes on to show 4000.
    GameLayerHooks& hooks = gameLayerHooks();
    hooks.hasSavedTaskResult = [] { return true; };
    hooks.saveUserInfoAfter = [&saved](const JSONNode& after) { saved = after.duplicate(); };
    const struct {
        const char* before;
        long long shownCoins;
    } cases[] = {
        {R"({"userInfo_Nick":"Tester","userInfo_Coins":4000,"userInfo_Lv":4})", 4000},
        {"{}", 5000}, // nothing saved before: the record stays
        {"7", 5000},  // not a record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Userinfo::purgeUserinfo();
        // The first row leaves the 4000-coin record in place, so each pass has to start again from
        // the login record.
        TelCom::shared()->setUserInfo(loginRecord());
        hooks.loadUserInfoBefore = [&c] { return parse(c.before); };
        Userinfo* header = Userinfo::sharedUserinfo();
        EXPECT_EQ(saved.find("userInfo_Coins").asInt(), 5000);
        EXPECT_EQ(record().find("userInfo_Coins").asInt(), c.shownCoins);
        EXPECT_EQ(header->getCoinsLabel()->getBaseValue(), c.shownCoins);
    }
}

// These tests feed share results to the header and watch three outcomes: the claim sent to the
// server, the progress indicator shown while it runs, and the release of the microblog client. The
// release is expected once whether or not the share succeeded.
class UserinfoShareTest : public UserinfoTest {
protected:
    void giftWaiting(bool waiting) {
        JSONNode config = JSONNode::array();
        // The three entries are alike, so the outcome depends only on whether a gift is waiting.
        for (int occasion = 0; occasion < 3; ++occasion)
            config.push_back(parse(waiting ? R"({"hasGift":true,"sharegift_type":1,"sharegift_val":500})"
                                           : R"({"hasGift":false,"sharegift_type":1,"sharegift_val":500})"));
        HLShareRewardManager::sharedManager()->setConfig(config);
    }
    int sinaReleases() const {
        int count = 0;
        for (const std::string& request : shellRequests())
            count += request == "sinaUninit";
        return count;
    }
    bool hudUp() {
        // The indicator may keep its view after it is taken down, so it counts as up only while
        // that view has a parent.
        return HLProgressHUD::shared()->getView() && HLProgressHUD::shared()->getView()->getParent();
    }
};

TEST_F(UserinfoShareTest, AGiftWaitingIsClaimedAndShownWithItsReward) {
    giftWaiting(true);
    Userinfo* header = showHeader();
    header->onShareResult(7, true);
    EXPECT_EQ(sinaReleases(), 1);
    // The indicator is checked before settle, while the claim is still unanswered, and again once
    // the reply has been handled.
    EXPECT_TRUE(hudUp());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(hudUp());
    EXPECT_EQ(text(header->getGemsLabel()), "42");
    EXPECT_EQ(text(header->getCoinsLabel()), "13,500");
    EXPECT_NE(findLabel("分享成功"), nullptr);
    // The reward as the reply's configuration now says.
    const auto* message = dynamic_cast<const CCLabelTTF*>(
        findLabel("恭喜您获得1000金币\n每天的第一次\n和好友分享您的战队，\n将获得1000金币！"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getAlignment(), CCTextAlignmentCenter) << "centred under the centred title";
    EXPECT_TRUE(expectFrame("header/share_reward"));
}

TEST_F(UserinfoShareTest, WithoutAGiftTheShareIsOnlyPraised) {
    giftWaiting(false);
    showHeader()->onShareResult(0, true);
    EXPECT_FALSE(hudUp());
    EXPECT_NE(findLabel("每天和好友分享一次自己的战队，\n将有机会获得丰富奖励哦！"), nullptr);
    EXPECT_EQ(server().records().size(), 0u);
    EXPECT_EQ(sinaReleases(), 1);
}

TEST_F(UserinfoShareTest, AFailedShareOnlyReleasesTheMicroblogClient) {
    // A gift is waiting on purpose: only the failed result can then be what keeps the claim from
    // being sent.
    giftWaiting(true);
    showHeader()->onShareResult(0, false);
    EXPECT_EQ(sinaReleases(), 1);
    EXPECT_FALSE(hudUp());
    EXPECT_EQ(findLabel("分享成功"), nullptr);
    EXPECT_EQ(server().records().size(), 0u);
}

TEST_F(UserinfoShareTest, AFailedClaimTakesTheIndicatorDownAndShowsNoReward) {
    giftWaiting(true);
    server().misbehave("user/shareGift", FixtureMisbehaviour::DropConnection);
    Userinfo* header = showHeader();
    header->onShareResult(0, true);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(hudUp());
    EXPECT_EQ(findLabel("分享成功"), nullptr);
    // The coins stay at the login amount, since the reward comes from the reply and is not added
    // in advance.
    EXPECT_EQ(text(header->getCoinsLabel()), "5,000");
}

TEST_F(UserinfoShareTest, AHeaderPurgedWhileItsClaimRunsIsToldNothing) {
    giftWaiting(true);
    server().misbehave("user/shareGift", FixtureMisbehaviour::Delay, 200);
    showHeader()->onShareResult(0, true);
    // The delay keeps the reply outstanding at this point, so it arrives when the header that sent
    // the claim no longer exists. settle then lets it come in, and no message may appear.
    Userinfo::purgeUserinfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(findLabel("分享成功"), nullptr);
}

} // namespace
