// Whole battles on the harness: scripted moves beat the waves to the clear, a
// team that never strikes back falls, and a seed and the moves replay a battle.
#include <gtest/gtest.h>

#include "tests/battle/combat/CombatFixture.h"

namespace battletest {
namespace {

class HarnessGLTest : public BattleGLTest {
protected:
    // One strong card of every element and a helper.
    std::vector<SoldierInfo*> fullTeam(int hp = 3000) {
        std::vector<SoldierInfo*> fighters;
        for (int attrNo = 1; attrNo <= 5; ++attrNo)
            fighters.push_back(teamFighter(cardRecord(attrNo * 10, attrNo, 400, hp / 5, 60), attrNo - 1));
        return fighters;
    }
    // Fights with the same move until the clear, game over or `turns` moves.
    int fight(const std::vector<Group>& move, int turns) {
        int played = 0;
        while (played < turns && runUntilPlayerTurn()) {
            playMove(move);
            ++played;
        }
        runUntilPlayerTurn();
        return played;
    }
};

TEST_F(HarnessGLTest, ScriptedMovesBeatTheWavesToTheClear) {
    MissionInfo* mission = missionFromReply(readReply("task_begin_battle"), fullTeam());
    startBattle(mission);
    battle->start();
    const int played = fight({{kElementWater, 5},
                              {kElementFire, 5},
                              {kElementThunder, 4},
                              {kElementLight, 3},
                              {kElementDark, 3},
                              {kElementRecover, 3}},
                             40);
    EXPECT_TRUE(battle->cleared) << "after " << played << " moves";
    EXPECT_FALSE(battle->gameOverShown);
    EXPECT_EQ(battle->waves, 3);
    EXPECT_EQ(mission->roundIndex, mission->ports);
    advance(1.0); // the last box flies to its counter
    // Coins of every enemy by the multiplier, both boxes counted at the wave changes.
    EXPECT_EQ(battle->coinsEarned, 10 + 25 + 30 + 30 + 200);
    EXPECT_EQ(battle->boxesEarned, 2);
    EXPECT_GE(sound.count("29.mp3"), 6) << "every enemy died";
    for (const auto& turn : battle->infos)
        EXPECT_GE(turn.attackCount, 1);
}

TEST_F(HarnessGLTest, ATeamThatNeverStrikesFallsToGameOver) {
    MissionInfo* mission = missionFromReply(readReply("task_begin_battle"), fullTeam(500));
    startBattle(mission);
    battle->start();
    fight({}, 40);
    EXPECT_TRUE(battle->gameOverShown);
    EXPECT_FALSE(battle->cleared);
    EXPECT_EQ(team()->hp, 0.f);
    EXPECT_EQ(mission->getPlayerMaster()->HP, 0) << "the saved side follows";
    for (const auto& turn : battle->infos)
        EXPECT_EQ(turn.attackCount, 0);
}

TEST_F(HarnessGLTest, ASeedAndTheMovesReplayTheBattle) {
    struct Trace {
        std::vector<float> teamHP;
        std::vector<int> due;
    };
    auto play = [this]() {
        GameRandom::shared()->seed(99);
        MissionInfo* mission = missionFromReply(readReply("task_begin_battle"), fullTeam(2000));
        startBattle(mission);
        battle->start();
        Trace trace;
        for (int i = 0; i < 6 && runUntilPlayerTurn(); ++i) {
            playMove({{kElementLight, 3}});
            trace.teamHP.push_back(team()->hp);
        }
        for (const auto& turn : battle->infos)
            trace.due.push_back(turn.enemyAttackCount);
        Dragon::purge();
        DCombatManager::purge();
        return trace;
    };
    const Trace first = play();
    const Trace second = play();
    EXPECT_EQ(first.teamHP, second.teamHP);
    EXPECT_EQ(first.due, second.due);
    EXPECT_EQ(first.due.size(), 6u);
}

} // namespace
} // namespace battletest
