// How the battle scene looks at its main moments, drawn at the game's size
// with the generated art: the first player turn (board, team, enemies with
// their countdowns and a lock-on, top bar), the clear letters, and the game
// over under the revive offer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/enemies/DNPCTroop.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroop_HP.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "tests/battle/flow/FlowFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using flowtest::DragonFlowGLTest;
using flowtest::PostCounter;

class DragonGoldenGLTest : public DragonFlowGLTest {
protected:
    DragonGoldenGLTest() { contentScale = 2.f; }
    // The battle at its first player turn.
    void toFirstTurn(MissionInfo* mission) {
        enter(mission);
        PostCounter turns("PlayerControll");
        ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
        advance(1.0); // the enemies' entry settles
    }
};

TEST_F(DragonGoldenGLTest, TheFirstPlayerTurn) {
    toFirstTurn(makeMission());
    dragon->getEnemyRow()->toggleLockOn(
        static_cast<DNPCTroop*>(dragon->getEnemyRow()->getChildren()->objectAtIndex(1)));
    advance(0.5);
    ASSERT_NE(dragon->getTopMenu(), nullptr);
    EXPECT_TRUE(dragon->getTopMenu()->getIsVisible());
    EXPECT_EQ(dragon->getTopMenu()->getParent(), dragon->getRootNode());
    EXPECT_TRUE(golden::matches(drawFrame(), "battle/flow_first_turn"));
}

TEST_F(DragonGoldenGLTest, TheClearLetters) {
    MissionInfo* mission = makeMission();
    mission->roundIndex = mission->ports - 1;
    toFirstTurn(mission);
    downTheRound();
    // The fireworks' sparks draw from rand(): the same sparks on every run.
    std::srand(20261214);
    dragon->afterAttack(DCombatInfo::create(1, false, 0));
    ASSERT_LT(stepUntil([&] {
                  return dragon->getEffectLayer()->getChildByTag(DSceneInfoManager::kTagClearRow) != nullptr;
              }),
              5);
    advance(1.0); // every letter landed
    EXPECT_TRUE(golden::matches(drawFrame(), "battle/flow_clear_letters"));
}

TEST_F(DragonGoldenGLTest, GameOverWithTheReviveOffer) {
    JSONNode player = TelCom::shared()->getUserInfo();
    player.push_back("userInfo_Gems", JSONNode(10));
    toFirstTurn(makeMission());
    // The last enemy hit took the team's HP.
    dragon->getTeam()->setHP(0);
    dragon->getTeam()->getHPBar()->getValueLabel()->setValue(0);
    dragon->getTeam()->getHPBar()->updateProgress();
    dragon->afterAttack(DCombatInfo::create(0, false, 0));
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }), 3);
    advance(0.5); // the box popped in
    EXPECT_TRUE(golden::matches(drawFrame(), "battle/flow_game_over_revive"));
}

} // namespace
