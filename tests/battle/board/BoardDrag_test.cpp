// Dragging a gem: which touches the gems claim, the swaps of a drag (corners,
// diagonals, disabled gems), the move-time clock and its bar, the time-up, the
// element hints, and the one-drag-at-a-time rule.
#include <gtest/gtest.h>

#include "battle/board/DragonFingerItem.h"
#include "game/tutorial/Novice.h"
#include "common/SettingsSettings.h"
#include "common/SoundManager.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCString.h"
#include "engine/support/CCUserSettings.h"
#include "tests/battle/board/BoardFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using boardtest::BoardGLTest;
using boardtest::Rows;

const Rows kQuiet = {"340123", "123401", "401234", "234012", "012340"};

class BoardDragGLTest : public BoardGLTest {
protected:
    DragonFingerItem* display() { return manager()->getDragDisplay(); }
};

TEST_F(BoardDragGLTest, GemsClaimTouchesOnlyInsideWhileOnAndStanding) {
    place(kQuiet);
    // The gem's picture edge (100 x 100 around the centre) is still the gem.
    const CCPoint centre = fingerOnGem(2, 2);
    down(CCPoint(centre.x - 25, centre.y));
    EXPECT_NE(display(), nullptr) << "a touch on the gem's edge is claimed";
    up(CCPoint(centre.x - 25, centre.y));
    // Between gems, below the board, on a falling gem, with touches off: nothing.
    struct Miss {
        const char* why;
        CCPoint at;
    };
    const Miss misses[] = {{"between two gems", CCPoint(centre.x - 26.8f, centre.y)},
                           {"above the board", CCPoint(100, 200)}};
    for (const Miss& miss : misses) {
        down(miss.at);
        EXPECT_EQ(display(), nullptr) << miss.why;
        up(miss.at);
    }
    CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
    down(fingerOnGem(1, 1));
    EXPECT_EQ(display(), nullptr) << "touches off";
    up(fingerOnGem(1, 1));
    CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
    gem(4, 4)->setFallRows(1);
    down(fingerOnGem(4, 4));
    EXPECT_EQ(display(), nullptr) << "a falling gem";
    up(fingerOnGem(4, 4));
}

TEST_F(BoardDragGLTest, ATapLeavesTheTurnOpenAndASwapWithoutALinePassesIt) {
    place(kQuiet);
    down(fingerOnGem(3, 3));
    EXPECT_TRUE(gem(3, 3)->isDimmed());
    up(fingerOnGem(3, 3));
    EXPECT_FALSE(gem(3, 3)->isDimmed());
    EXPECT_TRUE(battle.named("resolve").empty());
    EXPECT_EQ(display(), nullptr);
    EXPECT_EQ(manager()->getTurnsTaken(), 0) << "a tap ends no turn";

    battle.startTurnOnResolve = false;
    drag(0, 0, {{1, 0}});
    EXPECT_EQ(picture().back(), "102340");
    EXPECT_EQ(manager()->getTurnsTaken(), 1);
    ASSERT_EQ(battle.named("resolve").size(), 1u);
    EXPECT_LT(battle.named("resolve")[0].at, 0.5);
    EXPECT_TRUE(battle.named("combo").empty());
}

TEST_F(BoardDragGLTest, CornersSwapNothingAndAStraightDiagonalSwapsDiagonally) {
    place(kQuiet);
    down(fingerOnGem(1, 1));
    // The display over the corner between (1,1), (2,1), (1,2) and (2,2).
    move(fingerHoldingOver(212, 204));
    step(0.2);
    EXPECT_EQ(picture(), (std::vector<std::string>(kQuiet.begin(), kQuiet.end())));
    EXPECT_FALSE(display()->hasMoved());
    // Straight onto the diagonal cell's centre: the two gems change places.
    move(fingerHoldingOverCell(2, 2));
    step(0.2);
    EXPECT_EQ(gem(2, 2)->type(), 3);
    EXPECT_EQ(gem(1, 1)->type(), 1);
    EXPECT_TRUE(display()->hasMoved());
    up(fingerHoldingOverCell(2, 2));
}

TEST_F(BoardDragGLTest, AQuickFingerSwapsThroughEveryCellItCrossedBetweenTwoEvents) {
    // From the first cell to the last in one move event, or lifted there with
    // no move at all: the board ends as the slow drag along the same straight
    // way leaves it.
    struct Case {
        const char* why;
        board::Cell from, to;
        bool liftOnly;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"three cells along a row",
         {4, 2},
         {1, 2},
         false,
         {"340123", "123401", "430124", "234012", "012340"}},
        {"lifted three cells along",
         {4, 2},
         {1, 2},
         true,
         {"340123", "123401", "430124", "234012", "012340"}},
        {"up a column past two cells",
         {5, 0},
         {5, 3},
         false,
         {"340123", "123400", "401231", "234014", "012342"}},
        // Straight over two diagonal cells: each corner on the way swaps nothing.
        {"a diagonal of two steps",
         {1, 1},
         {3, 3},
         false,
         {"340123", "123301", "404234", "214012", "012340"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        battle.gems->removeAllChildrenWithCleanup(true);
        place(kQuiet);
        down(fingerOnGem(c.from.x, c.from.y));
        step(kFrame);
        if (!c.liftOnly) {
            move(fingerHoldingOverCell(c.to.x, c.to.y));
            step(0.15);
            EXPECT_EQ(picture(), c.after);
        }
        up(fingerHoldingOverCell(c.to.x, c.to.y));
        step(0.15);
        EXPECT_EQ(picture(), c.after);
        step(3.0); // the turn that the move passed
    }
}

TEST_F(BoardDragGLTest, DisabledGemsAreNeverSwappedAndKeepTheirLook) {
    place(kQuiet);
    gem(1, 0)->setEnabledLook(false);
    const ccColor3B grey = gem(1, 0)->getColor();
    const uint8_t opacity = gem(1, 0)->getOpacity();
    const bool flag = gem(1, 0)->touchFlag();
    CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
    CCNotificationCenter::sharedNotificationCenter()->postNotification("FightState");
    CCNotificationCenter::sharedNotificationCenter()->postNotification("FightState", CCNode::node());
    EXPECT_EQ(gem(1, 0)->touchFlag(), flag);
    EXPECT_EQ(gem(1, 0)->getOpacity(), opacity);
    EXPECT_TRUE(ccc3BEqual(gem(1, 0)->getColor(), grey));
    EXPECT_EQ(opacity, 90);
    CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
    // A drag over the disabled gem passes it by.
    drag(0, 0, {{1, 0}}, false);
    EXPECT_EQ(gem(1, 0)->type(), 1);
    EXPECT_EQ(gem(0, 0)->type(), 0);
    EXPECT_FALSE(display()->hasMoved());
    up(fingerHoldingOverCell(1, 0));
}

TEST_F(BoardDragGLTest, TheBarShowsOnlyAfterTheFirstSwapPlusTheFreeDragTime) {
    place(kQuiet);
    // Held without a swap: never a bar.
    down(fingerOnGem(2, 2));
    step(6.0);
    ASSERT_NE(display(), nullptr);
    EXPECT_FALSE(display()->isTimerStarted());
    EXPECT_EQ(display()->getTimeBar(), nullptr);
    up(fingerOnGem(2, 2));

    // A skill's free drag time of 3 s: the bar at 3 s after the first swap, empty 2.5 s later.
    manager()->setMoveTime(3.f);
    drag(2, 2, {{3, 2}}, false); // the swap, then 0.15 s
    step(2.7);
    EXPECT_EQ(display()->getTimeBar(), nullptr);
    step(0.3);
    ASSERT_NE(display()->getTimeBar(), nullptr);
    step(2.3);
    EXPECT_NE(display(), nullptr);
    step(0.3);
    EXPECT_EQ(display(), nullptr) << "the bar ran out and ended the drag";
    up(fingerHoldingOverCell(3, 2));
}

TEST_F(BoardDragGLTest, TimeUpEndsTheDragAndTheFingerGetsNoMoreEvents) {
    place(kQuiet);
    drag(0, 0, {{1, 0}}, false);
    step(4.0);
    ASSERT_EQ(display(), nullptr);
    ASSERT_EQ(battle.named("resolve").size(), 1u);
    // The next turn: a second finger drags; the first one's moves and lift reach nothing.
    down(fingerOnGem(4, 4), 2);
    ASSERT_NE(display(), nullptr);
    const CCPoint held = display()->getPositionInPixels();
    move(fingerHoldingOverCell(3, 0));
    step(0.2);
    up(fingerHoldingOverCell(3, 0));
    ASSERT_NE(display(), nullptr);
    EXPECT_EQ(display()->getPositionInPixels().x, held.x);
    EXPECT_EQ(display()->getPositionInPixels().y, held.y);
    up(fingerOnGem(4, 4), 2);
    EXPECT_EQ(display(), nullptr);
}

TEST_F(BoardDragGLTest, ASecondFingerStartsNoSecondDrag) {
    place(kQuiet);
    down(fingerOnGem(0, 0), 1);
    DragonFingerItem* first = display();
    ASSERT_NE(first, nullptr);
    down(fingerOnGem(5, 4), 2);
    EXPECT_EQ(display(), first);
    EXPECT_EQ(battle.effects->getChildrenCount(), 1u);
    EXPECT_FALSE(gem(5, 4)->isDimmed());
    up(fingerOnGem(5, 4), 2);
    EXPECT_EQ(display(), first);
    up(fingerOnGem(0, 0), 1);
    EXPECT_EQ(display(), nullptr);
    EXPECT_EQ(battle.effects->getChildrenCount(), 0u);
}

TEST_F(BoardDragGLTest, HintsOnlyWithTheSwitchOnAndANonHeartGem) {
    struct Case {
        bool switchOn;
        const char* gemRows;
        bool hints;
    };
    const Case cases[] = {{true, "340123", true}, {false, "340123", false}, {true, "540123", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gemRows);
        CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", c.switchOn);
        SettingsSettings::resetLoadedSettings();
        battle.gems->removeAllChildrenWithCleanup(true);
        battle.events.clear();
        place({c.gemRows, "123401", "401234", "234012", "012340"});
        down(fingerOnGem(0, 4));
        up(fingerOnGem(0, 4));
        EXPECT_EQ(battle.named("hints").size(), c.hints ? 1u : 0u);
        EXPECT_EQ(battle.named("hideHints").size(), c.hints ? 1u : 0u);
        if (c.hints) {
            EXPECT_EQ(battle.named("hints")[0].type, 3);
        }
    }
}

TEST_F(BoardDragGLTest, FillRestoresASavedBoardAndRefusesACorruptOne) {
    const std::string saved = "012345012345012345012345012345";
    manager()->fillBoard(saved);
    EXPECT_EQ(manager()->layoutText(), saved);
    battle.gems->removeAllChildrenWithCleanup(true);
    {
        LogCapture log;
        manager()->fillBoard("01234501234501234501234501234");
        EXPECT_TRUE(log.contains(CCLogLevel::Error, "board layout"));
    }
    const std::string random = manager()->layoutText();
    ASSERT_EQ(random.size(), 30u);
    EXPECT_NE(random, saved);
    // A random board starts without a line.
    board::MatchResult result;
    board::findMatchGroups(manager()->readBoard(), &result);
    EXPECT_EQ(result.groupCount, 0);
}

TEST_F(BoardDragGLTest, TheTutorialsRandomGemsAreTheTeamsElementsAndHearts) {
    // Lesson 5's battle: a tutorial battle without a scripted start board.
    JSONNode player = JSONNode::object();
    player.push_back("userInfo_missionIdx", JSONNode(5));
    TelCom::shared()->setUserInfo(player);
    Novice::purge();
    CCArray* absent = CCArray::array();
    for (const char* element : {"0", "2", "3", "4"})
        absent->addObject(CCString::stringWithString(element));
    battle.absent = absent;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        GameRandom::shared()->seed(seed);
        battle.gems->removeAllChildrenWithCleanup(true);
        manager()->fillBoard("");
        for (char c : manager()->layoutText())
            ASSERT_TRUE(c == '1' || c == '5') << "seed " << seed;
    }
    battle.absent = nullptr;
}

} // namespace
