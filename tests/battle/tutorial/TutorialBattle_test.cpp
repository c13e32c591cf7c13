// The first tutorial battle on the real battle scene, step by step on a manual
// clock: the held start and its first box, the battle's parts shown one after
// another, the scripted boards (one move missed on purpose), the held attack
// released when the player has read about it; and a lost tutorial battle
// revived for free.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/board/DItemLogicManager.h"
#include "battle/combat/DCombatManager.h"
#include "battle/board/DragonItem.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "game/tutorial/NoviceScript.h"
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
    static std::string step() {
        return std::to_string(Novice::sharedNovice()->getMainStep()) + "," +
               std::to_string(Novice::sharedNovice()->getSingleStep());
    }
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
    // The scripted move of the board the tutorial has set up now, or false
    // when it has none.
    bool playScriptedMove() {
        DNoviceItemConfig* scripted = DragonNovice::shared()->getBoardConfig();
        if (!scripted)
            return false;
        dragAlongRow(scripted->getInitialItemTag(), scripted->getTargetItemTag());
        return true;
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

    // (0,8) the coin counter on the top bar blinks; (0,9) points at the pause
    // button and leaves the counter as it was.
    DragonTopMenu* top = dragon->getTopMenu();
    ASSERT_NE(top, nullptr);
    DValueLabel_Atlas* coins = top->getCoinLabel();
    ASSERT_NE(coins, nullptr);
    confirm(); // (0,8)
    EXPECT_TRUE(at(0, 8));
    EXPECT_TRUE(logged("showArrowWithPoint 50 455"));
    EXPECT_NE(coins->getActionByTag(DragonNovice::kCoinBlinkActionTag), nullptr);
    advance(0.3);
    EXPECT_LT(coins->getOpacity(), 255) << "fading while it blinks";
    confirm(); // (0,9)
    EXPECT_TRUE(at(0, 9));
    EXPECT_EQ(coins->getActionByTag(DragonNovice::kCoinBlinkActionTag), nullptr);
    EXPECT_EQ(coins->getOpacity(), 255);
    EXPECT_TRUE(logged("showArrowWithNode"));
    EXPECT_FALSE(logged("showArrowWithNode null")) << "the pause button itself";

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
    ASSERT_LT(stepUntil([] { return at(0, 15); }, 8), 8)
        << step() << "the match clears and the attack is held";
    EXPECT_TRUE(boxOfStep());
    advance(2.0);
    EXPECT_EQ(rounds.count, roundsBeforeLine) << "no attack while the player reads";
    confirm();
    EXPECT_EQ(rounds.count, roundsBeforeLine + 1) << "the held attack runs at (0,16)";
    ASSERT_LT(stepUntil([] { return at(0, 17); }, 6), 6) << step() << "its last hit landed";

    // (0,18): the next wave entering brings the last box of the battle; after
    // it the battle goes on with no step held.
    // The line of three downs one enemy; the rest of the wave is downed by
    // hand and the battle moves on as after the last one.
    advance(3.0);
    downTheRound();
    dragon->nextRound();
    ASSERT_LT(stepUntil([] { return at(0, 18); }, 10), 10) << step() << "the next wave entered";
    EXPECT_TRUE(boxOfStep());
    confirm();
    EXPECT_TRUE(at(0, 19));
    EXPECT_EQ(DragonNovice::shared()->getBoardConfig(), nullptr);
    EXPECT_FALSE(DragonNovice::shared()->holdCombatStep());
    EXPECT_TRUE(DragonNovice::shared()->isWaveAdvanceAllowed());
    EXPECT_TRUE(DragonNovice::shared()->isAttackFollowUpAllowed());
    advance(3.0);
    EXPECT_TRUE(at(0, 19)) << "nothing moves the step until the result screen";
}

TEST_F(TutorialBattleGLTest, TheSecondBattleShowsTheEnemysTurnsItsStrikeAndTheHeartsHeal) {
    tutorialAt(1, 2); // the helper chosen: the battle starts
    PostCounter turns("PlayerControll");
    enter(makeMission());
    EXPECT_EQ(DItemLogicManager::sharedManager()->layoutText(), DNoviceItemConfig::initialLayoutOfConfig(2));
    ASSERT_LT(stepUntil([] { return at(1, 3); }, 10), 10) << step() << "the first wave entered";
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());
    EXPECT_TRUE(logged("showArrowWithPoint 170 438"));

    confirm(); // (1,4): config 2
    ASSERT_TRUE(at(1, 4));
    EXPECT_TRUE(boxOfStep());
    confirm(); // (1,5), closed before the turn began: the board still takes the move
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }, 10), 10) << "the player's turn";
    ASSERT_TRUE(playScriptedMove());
    ASSERT_LT(stepUntil([] { return at(1, 6); }, 6), 6) << step() << "the move reached config 2's target";
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 6), 6);
    EXPECT_TRUE(boxOfStep());

    // (1,7): config 3; the enemies strike and the player's next turn brings (1,8).
    confirm();
    ASSERT_TRUE(at(1, 7));
    const float hpBefore = dragon->getTeam()->hp;
    ASSERT_TRUE(playScriptedMove());
    ASSERT_LT(stepUntil([] { return at(1, 8); }, 20), 20) << step() << "struck, and the player's turn again";
    EXPECT_LT(dragon->getTeam()->hp, hpBefore);
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());

    confirm(); // (1,9): config 4, the hearts
    ASSERT_TRUE(at(1, 9));
    EXPECT_TRUE(boxOfStep());
    confirm(); // (1,10)
    const float hpStruck = dragon->getTeam()->hp;
    ASSERT_TRUE(playScriptedMove());
    ASSERT_LT(stepUntil([] { return at(1, 12); }, 10), 10) << step() << "the hearts healed the team";
    EXPECT_GT(dragon->getTeam()->hp, hpStruck);
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());
    confirm();
    EXPECT_TRUE(at(1, 13)) << "the battle goes on to its result screen";
    EXPECT_EQ(DragonNovice::shared()->getBoardConfig(), nullptr);
}

TEST_F(TutorialBattleGLTest, AQuickDragOfTheScriptedMoveIsTakenLikeASlowOne) {
    // The second battle's move across three cells in two touch events: the
    // finger moves two cells at once, then lifts at the arrow's end.
    tutorialAt(1, 5);
    PostCounter turns("PlayerControll");
    enter(makeMission());
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }, 10), 10) << "the player's turn";
    Novice::sharedNovice()->nextSingleStep(); // (1,6): config 3 with its box
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    confirm();
    ASSERT_TRUE(at(1, 7));
    DNoviceItemConfig* board = DragonNovice::shared()->getBoardConfig();
    ASSERT_NE(board, nullptr);
    const board::Cell from = board::cellOfTag(board->getInitialItemTag());
    const board::Cell to = board::cellOfTag(board->getTargetItemTag());
    ASSERT_GE(std::abs(from.x - to.x), 3) << "a move past cells between its ends";
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    const CCPoint start = cellOnView(from.x, from.y);
    const CCPoint middle = cellOnView(from.x + (to.x - from.x) * 2 / 3, from.y, 20);
    const CCPoint end = cellOnView(to.x, to.y, 20);
    slots.touchesBegan({{1, start.x, start.y}});
    advance(0.3);
    slots.touchesMoved({{1, middle.x, middle.y}});
    advance(0.3);
    slots.touchesEnded({{1, end.x, end.y}});
    advance(kStep);
    EXPECT_EQ(DragonNovice::shared()->getBoardConfig(), nullptr) << "the target was reached";
    // A miss would step back to (1,6) and show its box again.
    ASSERT_LT(stepUntil([] { return at(1, 8) || at(1, 6); }, 20), 20) << step();
    EXPECT_TRUE(at(1, 8)) << step() << ": struck, and the player's turn again";
}

TEST_F(TutorialBattleGLTest, TheFourthBattleTeachesTheAttackOnAllAndHoldsTheNextRoundUntilRead) {
    tutorialAt(3, 0); // the helper chosen: the battle starts
    PostCounter rounds("UpdateRound");
    PostCounter turns("PlayerControll");
    enter(makeMission());
    EXPECT_EQ(DItemLogicManager::sharedManager()->layoutText(), DNoviceItemConfig::initialLayoutOfConfig(5));
    ASSERT_LT(stepUntil([] { return at(3, 1); }, 10), 10) << step() << "the first wave entered";
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());
    confirm(); // (3,2): config 5
    ASSERT_TRUE(at(3, 2));
    EXPECT_TRUE(boxOfStep());
    confirm(); // (3,3)
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }, 10), 10) << "the player's turn";
    ASSERT_TRUE(playScriptedMove());
    ASSERT_LT(stepUntil([] { return at(3, 4); }, 15), 15) << step() << "the line of five's last hit landed";
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());
    const int roundsRead = rounds.count;
    downTheRound(); // whatever the hit left standing
    advance(3.0);
    EXPECT_EQ(rounds.count, roundsRead) << "no next round while the player reads";
    confirm(); // (3,5): the next round comes
    ASSERT_LT(stepUntil([] { return at(3, 6); }, 15), 15) << step() << "the next wave entered";
}

TEST_F(TutorialBattleGLTest, AnAttackThatHitsNobodyHasLandedForTheStepWaitingOnIt) {
    // The scripted lines are not of every starting element: a team without
    // a card of the line's element attacks nobody, and the step that waits
    // for the attack's last hit must still come.
    tutorialAt(3, 3);
    PostCounter turns("PlayerControll");
    enter(makeMission());
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }, 10), 10) << "the player's turn";
    for (CCObject* troop : *dragon->getTeam()->getTroops())
        ASSERT_FALSE(static_cast<DPlayerTroop*>(troop)->hasAttack()) << "no line was made";
    DCombatManager::sharedManager()->resolveTurn();
    EXPECT_TRUE(at(3, 4)) << step();
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }, 3), 3);
    EXPECT_TRUE(boxOfStep());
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
