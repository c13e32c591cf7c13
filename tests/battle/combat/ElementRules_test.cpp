// The element rules and the arithmetic of a hit, as tables; the worked example;
// the player side's steps; and the int range at both ends.
#include <gtest/gtest.h>

#include <climits>

#include "battle/combat/ElementRules.h"
#include "game/missions/RoundInfo.h"
#include "tests/battle/combat/CombatFixture.h"

namespace battletest {
namespace {

// Card records number the elements from 1. Numbers outside 1 to 5 become kElementNone and are not
// clamped to the nearest element.
TEST(ElementRulesTest, AttrNoMapsToElementIndex) {
    const int cases[][2] = {{1, kElementFire}, {2, kElementWater}, {3, kElementThunder}, {4, kElementLight},
                            {5, kElementDark}, {0, kElementNone},  {6, kElementNone},    {-2, kElementNone}};
    for (const auto& c : cases)
        EXPECT_EQ(elementFromAttrNo(c[0]), c[1]) << "attrNo " << c[0];
}

// The attacker picks the row, the defender the column. The first three elements form a ring, each
// doubled against the next and halved against the one before; the last two double each other. The
// factors 1, 2 and .5 are exact in a float, so plain equality holds.
TEST(ElementRulesTest, MultiplierTableAndEverythingOutsideIsOne) {
    const float table[5][5] = {
        {1, 2, .5f, 1, 1}, {.5f, 1, 2, 1, 1}, {2, .5f, 1, 1, 1}, {1, 1, 1, 1, 2}, {1, 1, 1, 2, 1}};
    for (int a = 0; a < 5; ++a)
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(getElementMultiplier(a, d), table[a][d]) << a << " on " << d;
    // The outside index is tried on both sides, also against another outside index, since either
    // one could read past the table.
    for (int outside : {-1, 5, 9})
        for (int other = -1; other <= 5; ++other) {
            EXPECT_EQ(getElementMultiplier(outside, other), 1.0f);
            EXPECT_EQ(getElementMultiplier(other, outside), 1.0f);
        }
}

TEST(ElementRulesTest, ColoursAndAttackEffectFrames) {
    EXPECT_TRUE(ccc3BEqual(getElementColor(kElementWater), ccc3(64, 255, 255)));
    EXPECT_TRUE(ccc3BEqual(getElementColor(kElementFire), ccc3(252, 63, 63)));
    EXPECT_TRUE(ccc3BEqual(getElementColor(kElementLight), getElementColor(kElementRecover)));
    EXPECT_TRUE(ccc3BEqual(getElementColor(kElementNone), ccc3(255, 255, 255)));
    // An index beyond the known elements gets the same white as no element.
    EXPECT_TRUE(ccc3BEqual(getElementColor(6), ccc3(255, 255, 255)));
    const int frames[] = {7, 7, 8, 9, 9, 1};
    for (int e = 0; e <= 5; ++e)
        EXPECT_EQ(attackEffectFrameCount(e), frames[e]);
    EXPECT_EQ(attackEffectFrameCount(kElementNone), 1);
}

// Signed overflow is undefined in C++, and a wrapped sum would turn a huge hit into a negative
// one.
TEST(ElementRulesTest, SumsSaturateInsteadOfWrapping) {
    EXPECT_EQ(saturatingAdd(INT_MAX, 5), INT_MAX);
    EXPECT_EQ(saturatingAdd(INT_MIN, -5), INT_MIN);
}

class ElementRulesGLTest : public CombatGLTest {
protected:
    void SetUp() override {
        CombatGLTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the
        // battle would still be built.
        if (IsSkipped())
            return;
        battleAgainst({{cardRecord(21, 2, 50, 300, 30)}});
    }
    // The enemy side's defence comes from the current round, not from the target troop, so this
    // needs a valid round index and must run before applyDefence.
    void setEnemyDefence(int defence) { battle->currentRound()->setRecover(defence); }
};

TEST_F(ElementRulesGLTest, HitOnAnEnemyIsDefenceThenElementBonus) {
    const struct {
        int amount, defence, attacker, defender;
        // The bonus is what the multiplier adds to the base, cut toward zero: 88 at factor 2 gives
        // 88, at factor .5 it gives -44, and 3 at .5 gives -1.
        int base, bonus;
    } cases[] = {
        // The worked example: 100 against defence 30 (12 off) by a water troop.
        {100, 30, kElementWater, kElementFire, 88, 88},
        {100, 30, kElementWater, kElementThunder, 88, -44},
        {100, 30, kElementWater, kElementLight, 88, 0},
        {1, 30, kElementFire, kElementWater, 1, 0}, // int(-0.5) = 0: still 1
        {1, 30, kElementWater, kElementFire, 1, 1},
        {3, 0, kElementFire, kElementWater, 3, -1},   // int(-1.5)
        {10, 2, kElementLight, kElementDark, 10, 10}, // int(0.8) = 0 off
        {10, 3, kElementDark, kElementLight, 9, 9},   // int(1.2) = 1 off
        {10, 100, kElementNone, kElementFire, 1, 0},  // the record goes negative, the hit is 1
        {10, 0, kElementRecover, kElementWater, 10, 0},
        {INT_MAX, 0, kElementWater, kElementFire, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        setEnemyDefence(c.defence);
        DDamage* damage = DDamage::create(c.amount, StandInTroop::make(c.attacker, false), 0);
        DTroop* target = StandInTroop::make(c.defender, true);
        const int base = applyDefence(damage, target);
        EXPECT_EQ(base, c.base) << c.amount << " against " << c.defence;
        // applyDefence returns at least 1 but can leave a negative amount in the record. For 1
        // against defence 30 the record holds 1 - 12 = -11, and the bonus must be worked out from
        // the 1.
        damage->amount = base;
        const int bonus = getElementBonus(damage, target);
        EXPECT_EQ(bonus, c.bonus) << c.amount << " " << c.attacker << " on " << c.defender;
        EXPECT_GE(saturatingAdd(base, bonus), 1);
    }
}

TEST_F(ElementRulesGLTest, NegativeRecordsSaturateAndStillHitForOne) {
    setEnemyDefence(INT_MAX);
    // Taking the defence off would pass INT_MIN, so the record stops there while the returned hit
    // is still 1. The null attacker shows that defence depends on the target's side alone.
    DDamage* damage = DDamage::create(INT_MIN + 3, nullptr, 0);
    EXPECT_EQ(applyDefence(damage, StandInTroop::make(kElementFire, true)), 1);
    EXPECT_EQ(damage->amount, INT_MIN);
}

TEST_F(ElementRulesGLTest, EnemyDefenceIsTheCurrentRoundsRecoverTimesTheFactor) {
    setEnemyDefence(30);
    row()->defenceFactor = 0.5f;
    EXPECT_EQ(row()->getDefence(), 15);
    // Past the last round there is no round, so no defence.
    battle->getMission()->roundIndex = 1;
    EXPECT_EQ(row()->getDefence(), 0);
    // An index before the first round counts as no round too, although the round itself still
    // holds its 30.
    battle->getMission()->roundIndex = -1;
    EXPECT_EQ(row()->getDefence(), 0);
}

TEST_F(ElementRulesGLTest, HitOnTheTeamTakesReductionAndAtMostTheHPLeft) {
    DPlayerTroopManager* side = team();
    side->recover = 0; // no team defence here
    const struct {
        int hit, hp, fireReduction, allReduction, element, taken;
    } cases[] = {
        {1000, 900, 50, 30, kElementFire, 500}, // the larger reduction of the element applies
        {1000, 900, 0, 30, kElementWater, 700},
        {800, 300, 0, 0, kElementFire, 300},     // never more than what is left
        {40, 900, 100, 0, kElementFire, 1},      // reduced to 0, still 1
        {40, 900, 100, 0, kElementNone, 40},     // no element: no reduction
        {INT_MAX, 900, 0, 0, kElementFire, 900}, // a huge hit does not wrap
    };
    for (const auto& c : cases) {
        // Each case starts without reductions, so the 100 for fire in one row can't weaken the
        // huge fire hit two rows later.
        side->resetDamageReduction();
        side->setDamageReduction(kElementFire, c.fireReduction);
        // The index -1 sets the reduction for all elements. Set after fire's 50, a 30 leaves the
        // 50 in force for fire, so 1000 becomes 500.
        side->setDamageReduction(-1, c.allReduction);
        side->setHP(c.hp);
        DDamage* damage = DDamage::create(c.hit, StandInTroop::make(c.element, true), 0);
        side->takeDamage(damage);
        // takeDamage writes the HP really taken back into the record. The team's float hp and the
        // master's whole HP must both drop by that amount.
        EXPECT_EQ(damage->amount, c.taken) << c.hit << " on " << c.hp;
        EXPECT_EQ(side->hp, static_cast<float>(c.hp - c.taken));
        EXPECT_EQ(side->getPlayerMaster()->HP, c.hp - c.taken);
    }
    // No HP left: the hit is ignored.
    side->setHP(0);
    // The record keeps its 50 here, so an ignored hit is not cut down to the 0 HP left.
    DDamage* late = DDamage::create(50, nullptr, 0);
    side->takeDamage(late);
    EXPECT_EQ(late->amount, 50);
    EXPECT_EQ(side->hp, 0.f);
}

// The default team has one fighter, so the share per fighter is the whole 100. With an empty team
// the result must be 0 even though recover is still 100.
TEST_F(ElementRulesGLTest, TeamDefenceIsRecoveryPerFighterAndZeroWithoutFighters) {
    team()->recover = 100;
    EXPECT_EQ(team()->getDefence(), 100.f);
    EXPECT_EQ(getSideDefence(StandInTroop::make(kElementFire, false)), 100);
    battle->getMission()->setPlayerSoldiers(CCArray::array());
    EXPECT_EQ(team()->getDefence(), 0.f);
}

} // namespace
} // namespace battletest
