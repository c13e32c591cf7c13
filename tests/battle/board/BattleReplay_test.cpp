// A whole battle replayed: the task/begin reply's waves fought on the combat
// harness with the real board, from a seed and a scripted list of drags
// injected as fingers through the view's touch slots. Two runs of one seed end
// alike (team HP, every enemy's HP, the turn count, the board); another seed
// deals another first board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonBoardBattle.h"
#include "battle/effects/DClock.h"
#include "engine/platform/CCGLViewBridge.h"
#include "tests/support/BattleHarness.h"

namespace {

using battletest::BattleGLTest;
using battletest::BattleHarnessDragon;
using battletest::cardRecord;
using battletest::teamFighter;

struct Outcome {
    std::string firstBoard;
    std::string lastBoard;
    float teamHP = 0;
    std::vector<int> enemyHP; // every fighter of every round
    int turns = 0;
    int waves = 0;
    bool cleared = false;
    bool gameOver = false;
    bool operator==(const Outcome&) const = default;
};

// Snaking drags: a start cell, then steps (R, L, U, D) from cell to cell.
struct Drag {
    int x, y;
    const char* steps;
};
const Drag kScript[] = {
    {0, 0, "RRRRRULLLL"}, {5, 4, "DDDDLUUU"}, {2, 2, "RRDLLLU"}, {0, 4, "DRDRDRD"},
    {3, 0, "UUUULLL"},    {5, 0, "LULULUL"},  {1, 3, "RRRRDDD"}, {4, 2, "LLLLUUR"},
};

class BattleReplayGLTest : public BattleGLTest {
protected:
    // A finger on a cell's gem / holding the dragged gem over a cell, in view
    // points: the battle draws its 640 x 960 design at half size.
    static CCPoint onGem(int x, int y) {
        const CCPoint centre = board::cellToPosition(x, y);
        return CCPoint((centre.x + 3) / 2, 480 - (centre.y - 2) / 2);
    }
    static CCPoint holding(int x, int y) {
        const CCPoint centre = board::cellToPosition(x, y);
        return CCPoint(centre.x / 2, 480 - (centre.y - 20) / 2);
    }
    static CCTouchSlots& slots() { return CCGLViewBridge::sharedOpenGLView()->getTouchSlots(); }

    void playDrag(const Drag& drag) {
        int x = drag.x, y = drag.y;
        slots().touchesBegan({{7, onGem(x, y).x, onGem(x, y).y}});
        advance(kStep);
        for (const char* s = drag.steps; *s; ++s) {
            x += *s == 'R' ? 1 : *s == 'L' ? -1 : 0;
            y += *s == 'U' ? 1 : *s == 'D' ? -1 : 0;
            slots().touchesMoved({{7, holding(x, y).x, holding(x, y).y}});
            advance(0.15);
        }
        slots().touchesEnded({{7, holding(x, y).x, holding(x, y).y}});
    }

    Outcome play(uint64_t seed) {
        GameRandom::shared()->seed(seed);
        std::vector<SoldierInfo*> fighters;
        // One card of each element, strong enough to clear a wave in a few good moves.
        const int attrs[] = {1, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i)
            fighters.push_back(teamFighter(cardRecord(62 + i, attrs[i], 900, 3000, 60), i));
        MissionInfo* mission = missionFromReply(readReply("task_begin_battle"), fighters);
        BattleHarnessDragon* layer = startBattle(mission);
        DragonBoardBattle::attach(layer);
        DItemLogicManager* board = DItemLogicManager::sharedManager();
        board->fillBoard("");
        Outcome outcome;
        outcome.firstBoard = board->layoutText();
        layer->start();
        for (int move = 0; move < 60; ++move) {
            if (!runUntilPlayerTurn(60))
                break;
            // The battle's turn start: the board's counters back to 0.
            board->resetTurn();
            layer->waitingForMove = false;
            playDrag(kScript[move % (sizeof kScript / sizeof kScript[0])]);
        }
        outcome.lastBoard = board->layoutText();
        outcome.teamHP = team()->hp;
        CCArray* rounds = mission->getRounds();
        for (unsigned r = 0; rounds && r < rounds->count(); ++r) {
            CCArray* soldiers = static_cast<RoundInfo*>(rounds->objectAtIndex(r))->getSoldiers();
            for (unsigned s = 0; soldiers && s < soldiers->count(); ++s)
                outcome.enemyHP.push_back(static_cast<SoldierInfo*>(soldiers->objectAtIndex(s))->getCurHP());
        }
        outcome.turns = layer->playerTurns;
        outcome.waves = layer->waves;
        outcome.cleared = layer->cleared;
        outcome.gameOver = layer->gameOverShown;
        return outcome;
    }
    // Everything back as a new test would find it.
    void restart() {
        TearDown();
        SetUp();
    }
};

TEST_F(BattleReplayGLTest, ASeedAndTheDragsReplayTheBattle) {
    const Outcome first = play(7);
    // The script fights through all three waves to the clear.
    EXPECT_EQ(first.waves, 3);
    EXPECT_TRUE(first.cleared);
    EXPECT_GT(first.turns, 3);
    restart();
    const Outcome again = play(7);
    EXPECT_EQ(again.firstBoard, first.firstBoard);
    EXPECT_EQ(again.teamHP, first.teamHP);
    EXPECT_EQ(again.enemyHP, first.enemyHP);
    EXPECT_EQ(again.turns, first.turns);
    EXPECT_EQ(again.lastBoard, first.lastBoard);
    EXPECT_TRUE(again == first);
    restart();
    const Outcome other = play(8);
    EXPECT_NE(other.firstBoard, first.firstBoard);
}

TEST_F(BattleReplayGLTest, TheEnemyRowsFreezeStartsTheBoardsFreeMovePeriod) {
    std::vector<SoldierInfo*> fighters{teamFighter(cardRecord(62, 1, 100, 3000, 60), 0)};
    BattleHarnessDragon* layer = startBattle(missionFromReply(readReply("task_begin_battle"), fighters));
    DragonBoardBattle::attach(layer);
    DItemLogicManager::sharedManager()->fillBoard("");
    layer->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    row()->startFreeze(3.f);
    EXPECT_TRUE(DItemLogicManager::sharedManager()->isFreeMove());
    int clocks = 0;
    CCArray* effects = layer->getEffectLayer()->getChildren();
    for (unsigned i = 0; effects && i < effects->count(); ++i)
        clocks += dynamic_cast<DClock*>(effects->objectAtIndex(i)) != nullptr;
    EXPECT_EQ(clocks, 1);
    advance(3.1);
    EXPECT_FALSE(DItemLogicManager::sharedManager()->isFreeMove());
}

} // namespace
