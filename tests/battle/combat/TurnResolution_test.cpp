// Turn resolution on the manual clock: hit orders and landing times, second
// hits, the attack count, when the enemy phase starts, "UpdateRound" before
// the due count, "FightState", the hearts-only move, poison, and the target
// rules in order over small rows.
#include <gtest/gtest.h>

#include "battle/combat/DTroopSkillList.h"
#include "battle/enemies/DNPCDamageLabel.h"
#include "tests/battle/combat/CombatFixture.h"

namespace battletest {
namespace {

// Counts "FightState" posts without an object (the gems dimmed).
class FightStateCounter : public CCObject {
public:
    FightStateCounter() {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(FightStateCounter::heard), "FightState", nullptr);
    }
    ~FightStateCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "FightState");
    }
    void heard(CCObject* object) { dimmed += object ? 0 : 1; }
    int dimmed = 0;
};

class TurnResolutionGLTest : public CombatGLTest {
protected:
    // Light enemies without defence, a light team (multipliers 1.0).
    void lightBattle(const std::vector<int>& enemyTurns, int cards = 2) {
        std::vector<std::string> enemies;
        for (int turn : enemyTurns)
            enemies.push_back(cardRecord(61, 4, 40, 5000, 0, turn));
        std::vector<SoldierInfo*> fighters;
        for (int i = 0; i < cards; ++i)
            fighters.push_back(teamFighter(cardRecord(62 + i, 4, 100, 2000, 0), i));
        battleAgainst({enemies}, fighters);
        spawn();
    }
    float hpAfter(double seconds) {
        advance(seconds);
        return team()->hp;
    }
};

TEST_F(TurnResolutionGLTest, HitsLandInOrderAndTheEnemyPhaseFollowsTheLastShake) {
    lightBattle({1});
    troop(0)->attackValue = 100;
    troop(0)->multiHit = 50; // a second hit of half
    troop(1)->attackValue = 80;
    const float teamHP = team()->hp;
    DCombatManager::sharedManager()->resolveTurn();

    ASSERT_EQ(battle->infos.size(), 1u);
    EXPECT_EQ(battle->infos[0].attackCount, 3);
    EXPECT_EQ(battle->infos[0].enemyAttackCount, 1);
    EXPECT_EQ(enemy(0)->hp, 5000.f - 230.f) << "the HP goes at once; the bar follows on landing";
    CCArray* labels = enemy(0)->getDamageLabels();
    ASSERT_EQ(labels->count(), 3u);
    for (unsigned n = 0; n < 3; ++n)
        EXPECT_EQ(static_cast<DNPCDamageLabel*>(labels->objectAtIndex(n))->order, static_cast<int>(n));
    EXPECT_EQ(row()->pendingHits, 1) << "one sequence however many hits";
    EXPECT_EQ(battle->flashes, 3);

    // The second card starts its animation at 2 x 0.16665 s.
    advance(0.3);
    EXPECT_EQ(troop(0)->attackValue, 0);
    EXPECT_EQ(troop(1)->attackValue, 80);
    advance(0.05); // 0.35
    EXPECT_EQ(troop(1)->attackValue, 0);
    // The third hit lands at 0.566631 s.
    auto* third = static_cast<DNPCDamageLabel*>(labels->objectAtIndex(2));
    advance(0.2); // 0.55
    EXPECT_FALSE(third->getIsVisible());
    advance(0.0333); // 0.583
    EXPECT_TRUE(third->getIsVisible());
    // The shake ends 0.63327 s after the last landing (1.1999 s).
    advance(0.6); // 1.183
    EXPECT_EQ(row()->pendingHits, 1);
    advance(0.0333); // 1.217
    EXPECT_EQ(row()->pendingHits, 0);
    // The enemy phase begins at 1.366551 s; the strike lands 0.2 s later (a
    // frame or two later on the 60 Hz clock, as each new action starts with
    // the next frame).
    EXPECT_EQ(hpAfter(0.3333), teamHP); // 1.55
    EXPECT_LT(hpAfter(0.1), teamHP);    // 1.65
    EXPECT_EQ(enemy(0)->turnCounter, 0.f) << "the countdown starts again on landing";
}

TEST_F(TurnResolutionGLTest, TheRoundPassesBeforeTheDueCountAndFightStateOnlyWhenNobodyStruck) {
    const struct {
        int enemyTurn;
        int attack;
        int due, dimmed;
    } cases[] = {{2, 0, 1, 1}, {2, 100, 1, 0}, {3, 0, 0, 0}};
    for (const auto& c : cases) {
        lightBattle({c.enemyTurn}, 1);
        enemy(0)->turnCounter = 1; // the round of this turn makes a period of 2 due
        FightStateCounter counter;
        troop(0)->attackValue = c.attack;
        DCombatManager::sharedManager()->resolveTurn();
        EXPECT_EQ(battle->infos.back().enemyAttackCount, c.due) << "turn " << c.enemyTurn;
        EXPECT_EQ(counter.dimmed, c.dimmed) << "turn " << c.enemyTurn << " attack " << c.attack;
        EXPECT_EQ(battle->infos.back().attackCount, c.attack ? 1 : 0);
        DCombatManager::purge();
        Dragon::purge();
    }
}

TEST_F(TurnResolutionGLTest, AHeartsOnlyMoveHealsAndTheEnemiesStrikeAtOnce) {
    lightBattle({1}, 1);
    team()->setHP(1000);
    team()->getHPBar()->attackValue = 300;
    DCombatManager::sharedManager()->resolveTurn();
    ASSERT_EQ(battle->infos.size(), 1u);
    EXPECT_TRUE(battle->infos[0].healing);
    EXPECT_EQ(battle->infos[0].attackCount, 0);
    EXPECT_EQ(Dragon::attackWait(DCombatInfo::create(0, true, 0)), 0.63327f);
    advance(0.05);
    EXPECT_EQ(team()->hp, 1300.f) << "the heal";
    advance(0.2); // the strike flew 0.2 s from the start
    EXPECT_EQ(team()->hp, 1300.f - 40.f);
}

TEST_F(TurnResolutionGLTest, APoisonedLastEnemyCountsOneAttackAnEmptyRowNone) {
    struct Poisoned : DTroopSkillList {
        bool isPoisoned() override { return true; }
    };
    battleAgainst({{cardRecord(61, 4, 40, 5000, 0, 3)}}, {teamFighter(cardRecord(62, 4, 100, 2000, 0), 0)});
    // Installed once the battle stands: the battle layer may install its own.
    DTroopSkillList::setFactory([](DTroop* troop) -> DTroopSkillList* {
        if (!troop->isEnemy)
            return nullptr;
        auto* list = new Poisoned();
        list->autorelease();
        return list;
    });
    spawn();
    DCombatInfo* info = DCombatManager::sharedManager()->runTeamAttacks();
    EXPECT_EQ(info->attackCount, 1);
    EXPECT_EQ(DCombatManager::enemyPhaseDelay(1), 1.033251f);
    enemy(0)->removeFromParentAndCleanup(true);
    EXPECT_EQ(DCombatManager::sharedManager()->runTeamAttacks()->attackCount, 0);
    DTroopSkillList::setFactory(nullptr);
}

TEST_F(TurnResolutionGLTest, TargetRulesInOrder) {
    const struct {
        std::vector<int> hp;
        int lock, hit, target; // -1: none
        const char* rule;
    } cases[] = {
        {{50, 10, 30}, -1, 20, 1, "first enemy the hit kills"},
        {{50, 10, 30}, -1, 5, 1, "greatest share of its HP"},
        {{50, 20, 30}, -1, 20, 1, "equal HP is not killed: greatest share"},
        {{50, 10, 30}, 2, 20, 2, "the living lock target"},
        {{0, 10, 30}, 0, 20, 1, "a dead lock target is passed over"},
        {{0, 0, 0}, -1, 20, -1, "nobody lives"},
        {{0}, -1, 20, 0, "the only enemy, even dead"},
    };
    for (const auto& c : cases) {
        std::vector<int> turns(c.hp.size(), 3);
        lightBattle(turns, 1);
        for (size_t i = 0; i < c.hp.size(); ++i)
            enemy(static_cast<unsigned>(i))->setHP(c.hp[i]);
        if (c.lock >= 0) {
            enemy(0)->touchEnabled = true;
            row()->toggleLockOn(enemy(static_cast<unsigned>(c.lock)));
        }
        CCArray* targets =
            DCombatManager::sharedManager()->chooseTargets(DDamage::create(c.hit, troop(0), 0));
        if (c.target < 0) {
            EXPECT_EQ(targets->count(), 0u) << c.rule;
        } else {
            ASSERT_EQ(targets->count(), 1u) << c.rule;
            EXPECT_EQ(targets->objectAtIndex(0), enemy(static_cast<unsigned>(c.target))) << c.rule;
        }
        DCombatManager::purge();
        Dragon::purge();
    }
}

TEST_F(TurnResolutionGLTest, AttackAllStrikesTheDeadTooAndNoTargetMeansNoAttack) {
    lightBattle({3, 3, 3}, 1);
    enemy(0)->setHP(0);
    troop(0)->setAttacksAll(true);
    troop(0)->attackValue = 10;
    DCombatInfo* info = DCombatManager::sharedManager()->runTeamAttacks();
    EXPECT_EQ(info->attackCount, 1);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(enemy(i)->getDamageLabels()->count(), 1u) << "enemy " << i;

    // Every enemy dead before the card's turn: its hit finds nobody.
    for (unsigned i = 0; i < 3; ++i)
        enemy(i)->setHP(0);
    troop(0)->setAttacksAll(false);
    troop(0)->attackValue = 10;
    EXPECT_EQ(DCombatManager::sharedManager()->runTeamAttacks()->attackCount, 0);
}

TEST_F(TurnResolutionGLTest, WaitsOfTheTurnAsTheBattleLayerTimesThem) {
    EXPECT_FLOAT_EQ(Dragon::attackWait(DCombatInfo::create(3, false, 2)), 2.133201f);
    EXPECT_FLOAT_EQ(Dragon::attackWait(DCombatInfo::create(0, false, 0)), 0.f);
    EXPECT_FLOAT_EQ(DCombatManager::enemyPhaseDelay(3), 1.366551f);
    EXPECT_EQ(DCombatManager::enemyPhaseDelay(0), 0.f);
}

} // namespace
} // namespace battletest
