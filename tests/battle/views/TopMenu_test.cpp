// The battle's top bar: the earnings shown at the start (a resumed battle's
// boxes jiggle at once), boxes arriving one by one without restarting the
// jiggle, the coins counting on, and the stop button's conditions.
#include <gtest/gtest.h>

#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonBoardBattle.h"
#include "battle/board/DragonItem.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroop_HP.h"
#include "battle/topmenu/DCardBox.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "common/pages/NavigatorView.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/touch/CCTouch.h"
#include "tests/battle/views/ViewsFixture.h"
#include "tests/support/GoldenImage.h"

namespace battletest {
namespace {

// Each test builds a mission whose enemies are already beaten, lets barFor start its battle and
// fill a bar from it, then drives the bar directly through addBoxes, addCoins or onStop. Time
// moves only by advance, so the labels and chest sprites can be read at chosen moments. Requests
// for the pause menu land in the recording host, where the tests count them.
class TopMenuGLTest : public ViewsGLTest {
protected:
    // The battle has to start first, because the bar is hung on its root node; refresh then fills
    // in what the mission has already earned.
    DragonTopMenu* barFor(MissionInfo* mission) {
        startBattle(mission);
        DragonTopMenu* bar = DragonTopMenu::create();
        EXPECT_TRUE(bar);
        battle->getRootNode()->addChild(bar, 16, 16);
        bar->refresh(mission);
        return bar;
    }
};

TEST_F(TopMenuGLTest, ResumedEarningsShowAndTheirBoxesJiggleAtOnce) {
    // Two beaten enemies left 25 coins and one card each, hence 2 x 25 = 50 coins and 2 boxes.
    DragonTopMenu* bar = barFor(beatenMission({3, 4}, 25, 7));
    EXPECT_STREQ(bar->getCoinLabel()->getString(), "50");
    EXPECT_STREQ(bar->getBoxLabel()->getString(), "2");
    EXPECT_TRUE(bar->getCardBox()->isJiggling());
    // The first battle has to go before barFor starts another in the same test.
    Dragon::purge();

    // With no rarities beatenMission still makes one wave, but an empty one, so both sums are 0.
    DragonTopMenu* fresh = barFor(beatenMission({}, 0, 0));
    EXPECT_STREQ(fresh->getCoinLabel()->getString(), "0");
    EXPECT_STREQ(fresh->getBoxLabel()->getString(), "0");
    EXPECT_FALSE(fresh->getCardBox()->isJiggling()) << "no box, no jiggle";
}

TEST_F(TopMenuGLTest, BoxesArriveOneByOneAndTheJiggleRunsOnUnbroken) {
    DragonTopMenu* bar = barFor(beatenMission({}, 0, 0));
    DCardBox* box = bar->getCardBox();
    bar->addBoxes(1);
    EXPECT_STREQ(bar->getBoxLabel()->getString(), "1");
    // The action's pointer is kept so that a replaced jiggle can be told from one that simply ran
    // on.
    CCAction* jiggle = box->getActionByTag(DCardBox::kJiggleTag);
    ASSERT_TRUE(jiggle);
    // Three shivers (0.48 s) and a pause (0.2 s) later the chest hops open ...
    advance(0.9);
    bar->addBoxes(1);
    EXPECT_STREQ(bar->getBoxLabel()->getString(), "2");
    EXPECT_EQ(box->getActionByTag(DCardBox::kJiggleTag), jiggle) << "the second box does not restart it";
    EXPECT_TRUE(box->getOpenChest()->getIsVisible());
    EXPECT_FALSE(box->getClosedChest()->getIsVisible());
    // ... stays open 1.5 s, hops shut, rests 1 s, and the round (3.78 s) begins again.
    advance(1.8); // 2.7
    // 2.7 s is still inside the first 3.78 s round, past the open phase.
    EXPECT_TRUE(box->getClosedChest()->getIsVisible());
    // 4.7 - 3.78 = 0.92 s into the second round, nearly the same phase as the first check at 0.9
    // s.
    advance(2.0); // 4.7: the next round has opened it again
    EXPECT_TRUE(box->getOpenChest()->getIsVisible());
}

TEST_F(TopMenuGLTest, CoinsCountOnOverAboutTwoThirdsOfASecond) {
    DragonTopMenu* bar = barFor(beatenMission({3}, 40, 0));
    bar->addCoins(300);
    advance(0.3);
    const int midway = std::atoi(bar->getCoinLabel()->getString());
    // The strict bounds fail both a label that has not moved from 40 and one that jumped straight
    // to 40 + 300 = 340.
    EXPECT_GT(midway, 40);
    EXPECT_LT(midway, 340);
    advance(0.45);
    EXPECT_STREQ(bar->getCoinLabel()->getString(), "340");
}

TEST_F(TopMenuGLTest, StopOpensThePauseMenuOnlyInThePlayersOwnTurn) {
    DragonTopMenu* bar = barFor(beatenMission({}, 0, 0));
    // The host reports the menu closed while this group has no views, so the last case can open it
    // by pushing one.
    pauseGroup();
    DPlayerTroop_HP* control = team()->getHPBar();
    struct Case {
        const char* when;
        bool control;
        int tutorialStep;
        bool menuOpen;
        int opened;
    } cases[] = {
        {"the player's turn", true, 8, false, 1},
        {"gems resolving or enemies striking", false, 8, false, 0},
        {"the tutorial", true, 3, false, 0},
        {"the menu already open", true, 8, true, 0},
    };
    for (const Case& c : cases) {
        // The host's count runs on between cases, so each starts from 0.
        host.opened = 0;
        control->touchEnabled = c.control;
        tutorialAt(c.tutorialStep);
        if (c.menuOpen)
            host.group->pushView(NavigatorView::create(host.group));
        bar->onStop(bar->getStopItem());
        EXPECT_EQ(host.opened, c.opened) << c.when;
        // The group is emptied again, so an open menu cannot be the reason for the refusal checked
        // below.
        if (c.menuOpen)
            host.group->popView();
    }

    // Without a battle layer (a tap delivered after the battle was left)
    // nothing is opened and no battle singleton comes back.
    tutorialAt(8);
    control->touchEnabled = true;
    Dragon::purge();
    bar->onStop(nullptr);
    EXPECT_EQ(host.opened, 0);
    // Asking for the battle inside onStop must not create a new one as a side effect.
    EXPECT_TRUE(Dragon::noInstance());
}

TEST_F(TopMenuGLTest, AStopTapDuringAnotherFingersDragLeavesTheMenuClosed) {
    DragonTopMenu* bar = barFor(beatenMission({}, 0, 0));
    DragonBoardBattle::attach(battle);
    DItemLogicManager* board = DItemLogicManager::sharedManager();
    board->fillBoard("");
    team()->getHPBar()->touchEnabled = true;
    // The gem is reached by tags: the battle's child 0, the board, its gem layer, then the gem
    // tagged 0.
    auto* gem = static_cast<DragonItem*>(battle->getChildByTag(0)
                                             ->getChildByTag(DragonBoardBattle::kTagBoard)
                                             ->getChildByTag(DragonBoardBattle::kTagGemLayer)
                                             ->getChildByTag(0));
    ASSERT_TRUE(gem);
    auto* finger = new CCTouch(0);
    finger->autorelease();
    finger->setTouchInfo(0, 30, 460);
    // Without a drag really under way the refusal below would prove nothing.
    ASSERT_TRUE(board->beginDrag(gem, finger));
    bar->onStop(bar->getStopItem());
    // The HP bar is enabled as in the player's turn, so the drag alone holds the menu back.
    EXPECT_EQ(host.opened, 0);
    board->endDrag();
    bar->onStop(bar->getStopItem());
    EXPECT_EQ(host.opened, 1) << "the drag over, the button works again";
}

TEST_F(TopMenuGLTest, TheTopBarWithEarningsGolden) {
    // Three enemies at 412 coins each make 1236 coins and 3 boxes.
    DragonTopMenu* bar = barFor(beatenMission({3, 4, 5}, 412, 0));
    ASSERT_TRUE(bar);
    battle->getTeamPanel()->setIsVisible(false); // the bar alone
    // At 0.5 s the shivers (0.48 s) are over and the chest rests before its hop, so the frame is a
    // still one.
    advance(0.5);
    drawFrame();
    EXPECT_TRUE(golden::matches(frame(), "battle/views/top_bar"));
}

} // namespace
} // namespace battletest
