// The tab navigator and the tab bar: switching, the tab stacks, disabled tabs,
// the first tab and the new-card badge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "battle/Dragon.h"
#include "game/tutorial/Novice.h"
#include "app/wiring/GameLayerHooksInstall.h"
#include "common/GameLayerHooks.h"
#include "common/Cardmanager.h"
#include "common/pages/NavigatorMenu.h"
#include "common/widgets/QMSprite.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/session/TelCom.h"
#include "tests/common/pages/PagesFixture.h"
#include "tests/common/pages/TestPage.h"
#include "tests/common/support/CardFixtures.h"

namespace {

using pagetest::TestPage;

// Drives the tabs and their bar through taps and direct calls, and checks which page ends up on
// which stack. Simple root pages come from factories registered for each tab, and a group builds
// its root when its tab is first shown. A switch runs in two parts, the old page sliding out and
// then the new one appearing, and further switches are refused until both are done; this is why
// the tests let time pass between steps. The choice of the first tab is tested apart from that, on
// stored state alone.
NavigatorView* rootPage(NavigatorViewGroup* group) {
    return TestPage::make(group, {{100}});
}
// Stands for a factory that cannot build its page, so that the fallback to an empty page is
// exercised.
NavigatorView* failingRootPage(NavigatorViewGroup*) {
    return nullptr;
}

class NavigatorGLTest : public pagetest::PagesGLTest {
protected:
    // The factories are registered again before each test because some tests replace them, and the
    // session is reset so that no user record carries over.
    void SetUp() override {
        PagesGLTest::SetUp();
        TelCom::shared()->resetSession();
        for (int tab = 0; tab < kNavigatorTabCount; ++tab)
            NavigatorViewGroup::setRootViewFactory(tab, &rootPage);
    }
    void TearDown() override {
        PagesGLTest::TearDown();
        TelCom::shared()->resetSession();
    }
    Navigator* navigator() { return Navigator::shared(); }
    // The navigator set up and its bar on screen, settled.
    NavigatorMenu* setUpMenus() {
        navigator()->setup();
        NavigatorMenu* menu = NavigatorMenu::create(scene);
        root->addChild(menu, 5);
        run(0.5);
        sound.take();
        return menu;
    }
    // A tap on the bar over the button of the tab.
    void tapTab(int tab) { tap(tab * 106.6667f + 50, 60); }
    // Puts a second page on the tab's stack and waits until it rests. The tab should be the
    // current one, with its root already in place.
    TestPage* deeperPage(int tab) {
        TestPage* page = TestPage::make(navigator()->groupAt(tab), {{80}});
        page->push();
        run(0.5);
        return page;
    }
};

TEST_F(NavigatorGLTest, SetupShowsTheFirstTabsRootAndATabWithoutAPageGetsAnEmptyOne) {
    // Tab 2 has a factory that returns null and tab 3 has none. Both must still get a page, and
    // the failed cast below tells that empty page from a TestPage.
    NavigatorViewGroup::setRootViewFactory(2, &failingRootPage);
    NavigatorViewGroup::setRootViewFactory(3, nullptr);
    setUpMenus();
    EXPECT_EQ(navigator()->currentTabIndex(), 0);
    NavigatorView* home = navigator()->groupAt(0)->topView();
    ASSERT_NE(dynamic_cast<TestPage*>(home), nullptr);
    EXPECT_TRUE(home->getIsVisible());
    EXPECT_EQ(navigator()->groupAt(1)->viewCount(), 0); // made when first shown

    for (int tab : {2, 3}) {
        EXPECT_TRUE(navigator()->switchTo(tab));
        // Lets the switch finish; otherwise the next tab in the loop would be refused as busy.
        run(0.5);
        NavigatorView* page = navigator()->groupAt(tab)->topView();
        ASSERT_NE(page, nullptr) << tab;
        EXPECT_EQ(dynamic_cast<TestPage*>(page), nullptr) << tab;
        EXPECT_EQ(page->itemCount(), 0) << tab;
    }
}

TEST_F(NavigatorGLTest, ATapOnTheCurrentTabGoesBackToItsRootOnlyFromADeeperPage) {
    setUpMenus();
    tapTab(0);
    run(0.5);
    EXPECT_TRUE(sound.take().empty());
    // The root is already showing, so the tap neither plays a sound nor touches the stack.
    EXPECT_EQ(navigator()->groupAt(0)->viewCount(), 1);

    deeperPage(0);
    tapTab(0);
    EXPECT_EQ(sound.take(), std::vector<std::string>{"4.mp3"});
    EXPECT_EQ(navigator()->groupAt(0)->viewCount(), 2); // slides out first
    run(0.5);
    EXPECT_EQ(navigator()->groupAt(0)->viewCount(), 1);
    EXPECT_TRUE(navigator()->groupAt(0)->topView()->getIsVisible());
}

TEST_F(NavigatorGLTest, AnotherTabShowsItsRootEvenAfterItWasLeftOnADeeperPage) {
    setUpMenus();
    tapTab(1);
    EXPECT_EQ(sound.take(), std::vector<std::string>{"4.mp3"});
    run(0.5);
    NavigatorView* tasksRoot = navigator()->groupAt(1)->topView();
    deeperPage(1);
    tapTab(0);
    run(0.5);
    EXPECT_EQ(navigator()->groupAt(1)->viewCount(), 1); // left tabs go back to their root
    tapTab(1);
    run(0.5);
    EXPECT_EQ(navigator()->currentTabIndex(), 1);
    // The same object as before, so going back to the root keeps the page and does not build a new
    // one.
    EXPECT_EQ(navigator()->groupAt(1)->topView(), tasksRoot);
    EXPECT_TRUE(tasksRoot->getIsVisible());
    EXPECT_FALSE(navigator()->groupAt(0)->topView()->getIsVisible());
}

TEST_F(NavigatorGLTest, DisabledTabsAndTapsBeyondTheSixthButtonDoNothing) {
    setUpMenus();
    // The mask has one bit per tab, with bit 4 for the fifth button.
    navigator()->setDisabledTabs(1u << 4);
    tapTab(4);
    run(0.5);
    EXPECT_EQ(navigator()->currentTabIndex(), 0);
    EXPECT_TRUE(sound.take().empty());
    EXPECT_FALSE(navigator()->switchTo(6));
    // Here x is in points, half the units of a tap, so a button is 53.33 wide. Dividing 320 by
    // that gives 6, one past the last tab, yet the edge still has to count as tab 5.
    EXPECT_EQ(NavigatorMenu::tabAtX(320), 5); // the bar's right edge
    EXPECT_EQ(NavigatorMenu::tabAtX(321), 6);
}

TEST_F(NavigatorGLTest, TheTwoSlidesFollowOnTheClockAndTapsWaitUntilTheSwitchEnds) {
    setUpMenus();
    NavigatorView* home = navigator()->groupAt(0)->topView();
    EXPECT_TRUE(navigator()->switchTo(1));
    EXPECT_TRUE(navigator()->isBusy());
    NavigatorView* tasks = navigator()->groupAt(1)->topView();
    // A new action takes its first step on the next frame: a short frame starts them.
    tick(0.01);
    // 0.1 s into the old page's slide, which ends before 0.13 s.
    tick(0.1);
    EXPECT_TRUE(home->getIsVisible());      // still sliding out
    EXPECT_FALSE(navigator()->switchTo(2)); // ignored: the switch is still running
    tapTab(1);
    EXPECT_TRUE(sound.take().empty());
    tick(0.03);
    EXPECT_FALSE(home->getIsVisible());
    EXPECT_TRUE(tasks->getIsVisible());
    EXPECT_TRUE(navigator()->isBusy());
    // The new page's slides begin after the old page has gone, so they too need a short frame to
    // start. Then 0.2 s is still inside the appearance, and 0.25 s is past its end.
    tick(0.01);
    tick(0.2);
    EXPECT_TRUE(navigator()->isBusy()); // the new page's appearance lasts 0.24 s
    tick(0.05);
    EXPECT_FALSE(navigator()->isBusy());
    EXPECT_TRUE(navigator()->switchTo(2));
}

TEST_F(NavigatorGLTest, APageThatLeavesItsStackWhileSlidingInStillEndsTheSwitch) {
    setUpMenus();
    TestPage* deeper = TestPage::make(navigator()->groupAt(1), {{80}});
    // The tab's root is built as well and lies under the given page, hence two views on the stack.
    EXPECT_TRUE(navigator()->switchTo(1, deeper));
    EXPECT_EQ(navigator()->groupAt(1)->viewCount(), 2);
    tick(0.15);
    // The page goes before it can finish appearing. The busy state has to clear all the same, or
    // later switches would be refused for good.
    deeper->goBack(); // before its appearance has ended
    run(0.6);
    EXPECT_EQ(navigator()->groupAt(1)->viewCount(), 1);
    EXPECT_FALSE(navigator()->isBusy());
    EXPECT_TRUE(navigator()->switchTo(0));
}

TEST_F(NavigatorGLTest, APageForTheCurrentTabIsRefused) {
    setUpMenus();
    TestPage* page = TestPage::make(navigator()->groupAt(0), {{80}});
    // A refused page must be left untouched: not pushed on the stack and not added to a parent.
    EXPECT_FALSE(navigator()->switchTo(0, page));
    EXPECT_EQ(navigator()->groupAt(0)->viewCount(), 1);
    EXPECT_EQ(page->getParent(), nullptr);
}

TEST_F(NavigatorGLTest, EnableOnlyTabLeavesOneTabAndPointsTheArrowAtIt) {
    navigator()->enableOnlyTab(3);
    for (int tab = 0; tab < kNavigatorTabCount; ++tab)
        EXPECT_EQ(navigator()->isTabDisabled(tab), tab != 3) << tab;
    EXPECT_EQ(shell.requests, std::vector<std::string>{"showArrowWithPoint 190 40 0"});

    // Shifting a 32-bit one by a negative amount or by 32 and more is undefined in C++, so such an
    // index must produce no bit at all. No tab is then left enabled. The mask is cleared first so
    // that the result comes from this call alone.
    for (int bad : {-1, 32, 40, -100}) {
        navigator()->setDisabledTabs(0);
        navigator()->enableOnlyTab(bad);
        for (int tab = 0; tab < kNavigatorTabCount; ++tab)
            EXPECT_TRUE(navigator()->isTabDisabled(tab)) << bad << " " << tab;
    }
    navigator()->setDisabledTabs(0);
    // Even with an empty mask an index outside 0 to 5 counts as disabled, including 6 and 31,
    // which would still fit in the mask.
    for (int outside : {-1, 6, 31, 1000})
        EXPECT_TRUE(navigator()->isTabDisabled(outside)) << outside;
}

TEST_F(NavigatorGLTest, TheFirstTabFollowsTutorialBattleTeamAndSummonFlag) {
    struct Case {
        const char* name;
        int mainStep;
        int battleState;
        bool overCost;
        bool jump;
        int tab;
        bool jumpAfter;
    };
    // Rows with several conditions show which one wins: a tutorial lesson, a mission over or a
    // team over its cost beats the summon flag. The flag is cleared only when it decides the tab,
    // as in the last row; otherwise it stays set for later.
    const Case cases[] = {
        {"nothing pending", 8, 0, false, false, 0, false},
        {"tutorial tasks lesson 1", 1, 0, false, false, 1, false},
        {"tutorial tasks lesson 6", 6, 0, false, true, 1, true},
        {"tutorial team lesson 2", 2, 0, false, false, 2, false},
        {"tutorial fusion lesson 4", 4, 0, false, true, 2, true},
        {"tutorial summon lesson 7", 7, 0, false, false, 4, false},
        {"first lesson", 0, 0, false, false, 0, false},
        {"mission cleared", 8, 1, false, false, 1, false},
        {"mission left", 8, 2, false, true, 1, true},
        {"battle running", 8, 3, false, false, 0, false},
        {"team over its cost", 8, 0, true, true, 2, true},
        {"summon flag", 8, 0, false, true, 4, false},
    };
    installGameLayerHooks();
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    for (const Case& c : cases) {
        JSONNode record = JSONNode::object();
        record.push_back("userInfo_missionIdx", JSONNode(c.mainStep));
        // The team set below costs 12, so a limit of 10 is exceeded and one of 99 is not.
        record.push_back("userInfo_costVal", JSONNode(c.overCost ? 10 : 99));
        TelCom::shared()->setUserInfo(record);
        // Purged after the new record is in place, so that no lesson from the case before carries
        // over.
        Novice::purge();
        JSONNode bag = JSONNode::array();
        bag.push_back(cardtest::parse(cardtest::cardText(1, 11, 1, 100, R"(,"teamIdx":0)")));
        bag.push_back(cardtest::parse(cardtest::cardText(2, 12, 2, 100, R"(,"teamIdx":1)")));
        cards->setCards(bag); // a team of cost 12
        SavedBattle::setSavedState(c.battleState);
        CCUserSettings::sharedUserSettings()->setBoolForKey("JumpToLottery", c.jump);

        EXPECT_EQ(Navigator::initialTab(), c.tab) << c.name;
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getBoolForKey("JumpToLottery", false), c.jumpAfter)
            << c.name;
    }
    // Setting cards starts a sort that finishes through the main-thread queue. Draining until it
    // ends keeps that work from running into a later test.
    cards->setCards(JSONNode::array());
    while (cards->isSorting())
        CCMainThreadQueue::sharedQueue()->drain();
    SavedBattle::setSavedState(0);
    // Puts back empty hooks, since they are shared and would otherwise stay installed for the
    // tests that follow.
    gameLayerHooks() = GameLayerHooks();
}

TEST_F(NavigatorGLTest, TheBadgeShowsTheStoredCountAndHidesAtZero) {
    for (int count : {3, 0}) {
        CCUserSettings::sharedUserSettings()->setIntegerForKey("kGetNewCardKey", count);
        // The count is stored before the bar is created because the badge takes it at creation.
        // Each round therefore builds a new bar, and the navigator must point to the latest one.
        NavigatorMenu* menu = NavigatorMenu::create(scene);
        ASSERT_NE(menu->getNewCardBadge(), nullptr);
        EXPECT_EQ(menu->getNewCardBadge()->getNumber(), count);
        EXPECT_EQ(menu->getNewCardBadge()->getIsVisible(), count != 0);
        EXPECT_EQ(navigator()->getMenu(), menu);
        EXPECT_EQ(menu->getNewCardBadge()->getPositionInPixels().x, 300);
    }
}

TEST_F(NavigatorGLTest, TheBattlesOwnGroupCanBeMadeCurrent) {
    setUpMenus();
    NavigatorViewGroup* pause = NavigatorViewGroup::create(container);
    navigator()->setCurrentGroup(pause);
    // A group that is none of the six tabs can take touches as the current one, and the tab index
    // then reads -1.
    EXPECT_EQ(navigator()->currentTabIndex(), -1);
    EXPECT_EQ(navigator()->currentGroup(), pause);
    // Unlike a tab whose factory is missing, such a group does not get an empty page either.
    pause->ensureRootView(); // no tab: no root page
    EXPECT_EQ(pause->viewCount(), 0);
}

} // namespace
