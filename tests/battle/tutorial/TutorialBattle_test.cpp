// The first tutorial battle on the real battle scene, step by step on a manual
// clock: the held start and its first box, the battle's parts shown one after
// another, the scripted boards (one move missed on purpose), the held attack
// released when the player has read about it; and a lost tutorial battle
// revived for free.
#include <gtest/gtest.h>

#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "battle/labels/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "battle/tutorial/NoviceScript.h"
#include "engine/platform/CCGLViewBridge.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/battle/flow/FlowFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/LogCapture.h"

namespace {

using flowtest::PostCounter;

class TutorialBattleGLTest : public flowtest::DragonFlowGLTest {
protected:
    // The tutorial at a step of a lesson, as the menus leave it.
    void tutorialAt(int main, int single) {
        JSONNode player = TelCom::shared()->getUserInfo();
        player.erase("userInfo_missionIdx");
        player.push_back("userInfo_missionIdx", JSONNode(main));
        Novice::purge();
        Novice::sharedNovice()->setSingleStep(single);
    }
    static bool at(int main, int single) { return Novice::sharedNovice()->isStep(main, single); }
    // The speech box up now shows the guide text of the current step.
    ::testing::AssertionResult boxOfStep() {
        DAlert* box = openBox();
        if (!box)
            return ::testing::AssertionFailure() << "no box";
        const std::string text = getLocalizedString(
            noviceGuideText(Novice::sharedNovice()->getMainStep(), Novice::sharedNovice()->getSingleStep()));
        if (texts(box).find(text) == std::string::npos)
            return ::testing::AssertionFailure() << texts(box);
        return ::testing::AssertionSuccess();
    }
    // OK on the box up now, and the box gone.
    void confirm() {
        DAlert* box = openBox();
        ASSERT_NE(box, nullptr);
        box->onOk();
        stepUntil([&] { return openBox() != box; }, 2);
    }

    // Fingers on the battle's board, in view points (y from the top).
    CCPoint cellOnView(int x, int y, float designAbove = 0) {
        DragonItem* gem = DItemLogicManager::sharedManager()->gemAt(x, y);
        EXPECT_NE(gem, nullptr);
        if (!gem)
            return CCPoint();
        const CCPoint world = gem->getParent()->convertToWorldSpace(gem->getPosition());
        return CCPoint(world.x, 480.f - world.y + designAbove / 2.f);
    }
    // A drag of the gem at `from` along its row to `to`, the dragged copy (20
    // units above the finger) over each cell in turn.
    void dragAlongRow(int fromTag, int toTag) {
        const board::Cell from = board::cellOfTag(fromTag);
        const board::Cell to = board::cellOfTag(toTag);
        CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
        CCPoint finger = cellOnView(from.x, from.y);
        slots.touchesBegan({{1, finger.x, finger.y}});
        advance(kStep);
        for (int x = from.x; x != to.x;) {
            x += to.x > from.x ? 1 : -1;
            finger = cellOnView(x, from.y, 20);
            slots.touchesMoved({{1, finger.x, finger.y}});
            advance(0.15);
        }
        slots.touchesEnded({{1, finger.x, finger.y}});
        advance(kStep);
    }
    bool logged(const std::string& part) { return log.contains(part); }

    LogCapture log;
};

TEST_F(TutorialBattleGLTest, TheFirstBattleWalksThePlayerThroughItsStepsAndHoldsWhatThePlayerReadsAbout) {
    tutorialAt(0, 1);
    PostCounter rounds("UpdateRound");
    enter(makeMission());
    // The scripted start board; the normal start is held and the first box
    // comes 1.075 s after the start.
    DNoviceItemConfig* config0 = DNoviceItemConfig::createByNumber(0);
    ASSERT_NE(config0, nullptr);
    const std::string config0Initial = config0->getInitialLayout();
    EXPECT_EQ(DItemLogicManager::sharedManager()->layoutText(), config0Initial);
    EXPECT_EQ(stepUntil([] { return at(0, 2); }, 1), 0.0) << "the step moves at once";
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());
    EXPECT_EQ(enemyCount(), 0) << "no wave before the player has read";

    // (0,3): the normal start runs; the wave entering brings (0,4).
    confirm();
    ASSERT_LT(stepUntil([] { return at(0, 4); }, 6), 6);
    EXPECT_GT(enemyCount(), 0);
    EXPECT_TRUE(boxOfStep());
    DragonItem* corner = DItemLogicManager::sharedManager()->gemAt(0, 0);
    EXPECT_NE(corner->getActionByTag(DragonItem::kSparkleActionTag), nullptr) << "every gem sparkles";

    confirm(); // (0,5): the HP bar
    EXPECT_TRUE(at(0, 5));
    EXPECT_EQ(corner->getActionByTag(DragonItem::kSparkleActionTag), nullptr);
    EXPECT_TRUE(logged("showArrowWithPoint 250 285"));

    confirm(); // (0,6): the team's cards, one after another
    CCArray* row = dragon->getTeam()->getTroops();
    auto* first = dynamic_cast<DPlayerTroop*>(row->objectAtIndex(0));
    auto* second = dynamic_cast<DPlayerTroop*>(row->objectAtIndex(1));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->getActionByTag(DPlayerTroop::kTagSparkleSweep), nullptr);
    EXPECT_EQ(second->getActionByTag(DPlayerTroop::kTagSparkleSweep), nullptr);
    advance(0.35);
    EXPECT_NE(second->getActionByTag(DPlayerTroop::kTagSparkleSweep), nullptr) << "0.3 s later";

    confirm(); // (0,7): the last enemy
    EXPECT_EQ(first->getActionByTag(DPlayerTroop::kTagSparkleSweep), nullptr);
    EXPECT_TRUE(logged("showArrowWithPoint 173 395"));

    // (0,8) the coin counter blinks and (0,9) points at the pause button, on
    // the top bar once the battle shows one.
    DragonTopMenu* top = dragon->getTopMenu();
    DValueLabel_Atlas* coins = top ? top->getCoinLabel() : nullptr;
    confirm(); // (0,8)
    EXPECT_TRUE(at(0, 8));
    EXPECT_TRUE(logged("showArrowWithPoint 50 455"));
    if (coins) {
        EXPECT_NE(coins->getActionByTag(DragonNovice::kCoinBlinkActionTag), nullptr);
    }
    confirm(); // (0,9)
    EXPECT_TRUE(at(0, 9));
    if (coins) {
        EXPECT_EQ(coins->getActionByTag(DragonNovice::kCoinBlinkActionTag), nullptr);
        EXPECT_EQ(coins->getOpacity(), 255);
        EXPECT_TRUE(logged("showArrowWithNode"));
    }

    confirm(); // (0,10): config 0
    ASSERT_TRUE(at(0, 10));
    DNoviceItemConfig* board = DragonNovice::shared()->getBoardConfig();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(boxOfStep());

    // (0,11): one cell instead of two is a miss: the board and the box of
    // (0,10) come back, and the turn does not pass.
    confirm();
    const int roundsBefore = rounds.count;
    dragAlongRow(board->getInitialItemTag(), board->getInitialItemTag() + 1);
    EXPECT_TRUE(at(0, 10));
    EXPECT_TRUE(boxOfStep());
    EXPECT_EQ(DItemLogicManager::sharedManager()->layoutText(), config0Initial);
    advance(2.0);
    EXPECT_EQ(rounds.count, roundsBefore) << "the miss passed no turn";
    confirm();
    board = DragonNovice::shared()->getBoardConfig();
    ASSERT_NE(board, nullptr);
    dragAlongRow(board->getInitialItemTag(), board->getTargetItemTag());
    EXPECT_TRUE(at(0, 12)) << "the move that makes no line, as asked";
    EXPECT_TRUE(boxOfStep());
    advance(3.0); // the turn the move passed
    confirm();

    // (0,13): config 1, a line of three; its attack is held until (0,16).
    EXPECT_TRUE(at(0, 13));
    board = DragonNovice::shared()->getBoardConfig();
    ASSERT_NE(board, nullptr);
    confirm();
    const int roundsBeforeLine = rounds.count;
    dragAlongRow(board->getInitialItemTag(), board->getTargetItemTag());
    ASSERT_LT(stepUntil([] { return at(0, 15); }, 8), 8) << "the match clears and the attack is held";
    EXPECT_TRUE(boxOfStep());
    advance(2.0);
    EXPECT_EQ(rounds.count, roundsBeforeLine) << "no attack while the player reads";
    confirm();
    EXPECT_EQ(rounds.count, roundsBeforeLine + 1) << "the held attack runs at (0,16)";
    EXPECT_LT(stepUntil([] { return at(0, 17); }, 6), 6) << "its last hit landed";
}

// At the game's own size (640 x 960 pixels), for the frame.
class TutorialBattleFrameGLTest : public TutorialBattleGLTest {
protected:
    void SetUp() override {
        contentScale = 2.f;
        TutorialBattleGLTest::SetUp();
    }
};

TEST_F(TutorialBattleFrameGLTest, ALostTutorialBattleIsRevivedForFree) {
    tutorialAt(5, 1); // lesson 5's battle, past its first box
    enter(makeMission());
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0 && openBox() == nullptr; }, 30), 30);
    dragon->getTeam()->hp = 0;
    dragon->afterAttack(DCombatInfo::create(0, false, 0));
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    advance(0.5); // popped in
    EXPECT_NE(texts(openBox()).find(getLocalizedString("继续游戏？")), std::string::npos);
    EXPECT_TRUE(golden::matches(drawFrame(), "tutorial/free_revive_box"));
    confirm();
    advance(0.5);
    EXPECT_FLOAT_EQ(dragon->getTeam()->hp, dragon->getTeam()->maxHP) << "no gems asked";
}

} // namespace
