// How the combat looks on the art kit's sheets: the team row with its HP bar
// and attack labels; an enemy with its bar, icon and countdown and a damage
// label in flight; the freeze clock mid-period.
#include <gtest/gtest.h>

#include "battle/effects/DClock.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "tests/battle/combat/CombatFixture.h"
#include "tests/support/GoldenImage.h"

namespace battletest {
namespace {

class CombatGoldenGLTest : public CombatGLTest {
protected:
    CombatGoldenGLTest() { contentScale = 2.f; }
    std::vector<SoldierInfo*> fiveAndAHelper() {
        std::vector<SoldierInfo*> fighters;
        for (int attrNo = 1; attrNo <= 5; ++attrNo)
            fighters.push_back(
                teamFighter(cardRecord(attrNo * 7, attrNo, 300 + attrNo * 40, 600, 80), attrNo - 1));
        fighters.push_back(teamFighter(cardRecord(44, 4, 500, 600, 80), 5, SoldierInfo::kFriendHelper));
        return fighters;
    }
};

TEST_F(CombatGoldenGLTest, TeamRowWithHPBarAndAttackLabels) {
    battleAgainst({{cardRecord(21, 2, 50, 300, 0)}}, fiveAndAHelper());
    team()->setHP(2140);
    team()->getHPBar()->getValueLabel()->setValue(2140);
    team()->getHPBar()->updateProgress();
    troop(1)->addGroupAttack(4, 0.f);
    troop(3)->addGroupAttack(3, 0.f);
    troop(5)->addGroupAttack(3, 0.f);
    team()->getHPBar()->addGroupAttack(3, 0.f);
    advance(1.0);
    EXPECT_TRUE(golden::matches(drawFrame(), "battle/team_row_hp_bar"));
}

TEST_F(CombatGoldenGLTest, EnemyWithBarCountdownAndADamageLabelInFlight) {
    // A fire enemy hit by a water card: the label counts on to twice the base.
    battleAgainst({{cardRecord(3, 1, 80, 1200, 0, 3)}}, {teamFighter(cardRecord(33, 2, 300, 1000, 40), 0)});
    spawn();
    advance(0.5);
    enemy(0)->takeHit(DDamage::create(260, troop(0), 0));
    advance(0.75);
    EXPECT_TRUE(golden::matches(drawFrame(), "battle/enemy_hit_label"));
}

TEST_F(CombatGoldenGLTest, FreezeClockMidPeriod) {
    battleAgainst({{cardRecord(21, 2, 50, 300, 0)}});
    DClock* clock = DClock::create(5.f, battle->getEffectLayer());
    ASSERT_TRUE(clock);
    clock->start();
    advance(2.3);
    EXPECT_TRUE(golden::matches(drawFrame(), "battle/freeze_clock"));
}

} // namespace
} // namespace battletest
