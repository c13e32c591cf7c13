// Each skill class on the stand-in battle: what it does when used, per round
// and when it ends.
#include <gtest/gtest.h>

#include "FakeSkillBattle.h"
#include "battle/skills/DSkillManager.h"
#include "battle/skills/DSkill_Item.h"
#include "battle/skills/DTroopSkillData.h"
#include "common/GameRandom.h"
#include "engine/support/CCArray.h"
#include "tests/support/LogCapture.h"

namespace {

class SkillEffects : public ::testing::Test {
protected:
    // A card uses its active skill.
    void use(FakeTroop* card, int id) {
        // The manager receives just the card's handle, so the id must be stored on the card before
        // the call.
        card->active = id;
        DSkillManager::sharedManager()->useActiveSkill(card->handle());
    }
    static unsigned int running(FakeTroop* troop) { return troop->list->getRunningSkills()->count(); }
    // The cast is unchecked: i must be below running(troop), and the list may hold only
    // DTroopSkillData entries.
    static DSkill* runningSkill(FakeTroop* troop, unsigned int i) {
        return static_cast<DTroopSkillData*>(troop->list->getRunningSkills()->objectAtIndex(i))->getSkill();
    }

    FakeSkillBattle battle;
};

} // namespace

TEST_F(SkillEffects, AttacksHitThroughTheCardOrTakeAShareOfMaximumHP) {
    struct Case {
        int id;
        int damage; // through the card's skill attack; 0: none
        bool all;
        float enemyHP[2];
    };
    // Card attack 1000; enemies of 1000 and 2000 maximum HP.
    const Case cases[] = {
        {53, 15000, false, {1000, 2000}}, {1, 3000, true, {1000, 2000}}, {31, 1000, true, {1000, 2000}},
        {70, 20000, true, {1000, 2000}},  {60, 0, false, {700, 1400}},   {62, 0, false, {200, 400}},
        {55, 0, false, {1000, 2000}},
    };
    // Id 53 deals 1500 % of the attack of 1000, so 15000, while 31 and 70 deal fixed amounts. Id
    // 60 takes 30 % of each maximum (1000 to 700, 2000 to 1400) and 62 takes 80 % (to 200 and
    // 400). Id 55 has no values and changes nothing.
    for (const Case& c : cases) {
        // A new battle for each id keeps skillAttacks to this one use and starts both enemies at
        // full HP.
        FakeSkillBattle fresh;
        FakeTroop* card = fresh.addCard(1);
        FakeTroop* a = fresh.addEnemy(0, 1000);
        FakeTroop* b = fresh.addEnemy(0, 2000);
        card->active = c.id;
        DSkillManager::sharedManager()->useActiveSkill(card->handle());
        if (c.damage) {
            // Has to stop the test on failure, since the next lines read element 0 of the vector.
            ASSERT_EQ(fresh.skillAttacks.size(), 1u) << c.id;
            EXPECT_EQ(fresh.skillAttacks[0].damage, c.damage) << c.id;
            EXPECT_EQ(fresh.skillAttacks[0].all, c.all) << c.id;
        } else {
            EXPECT_TRUE(fresh.skillAttacks.empty()) << c.id;
        }
        EXPECT_EQ(a->hp, c.enemyHP[0]) << c.id;
        EXPECT_EQ(b->hp, c.enemyHP[1]) << c.id;
        // It acted once; the next round takes it off the card with its record.
        EXPECT_EQ(card->record.count(std::to_string(c.id)), 1u);
        fresh.passRound();
        EXPECT_EQ(running(card), 0u);
        EXPECT_TRUE(card->record.empty());
        EXPECT_EQ(fresh.skillAttacks.size(), c.damage ? 1u : 0u) << "acts only once: " << c.id;
    }
}

TEST_F(SkillEffects, PoisonHitsEveryRoundAndLeavesWithItsIconAfterItsLastHit) {
    FakeTroop* card = battle.addCard(1);
    std::vector<FakeTroop*> enemies = {battle.addEnemy(0), battle.addEnemy(1), battle.addEnemy(2, 2000)};
    use(card, 100);
    for (FakeTroop* enemy : enemies) {
        EXPECT_EQ(running(enemy), 1u);
        EXPECT_EQ(enemy->buffNode->getChildrenCount(), 1u);
        EXPECT_EQ(enemy->poisonHits, 0) << "no damage when it lands";
    }
    // Id 100 runs 5 rounds, and the icon is looked at after the fifth hit too. Only the sixth
    // round, passed after the loop, removes the entry, and it must do so without a sixth hit.
    for (int round = 1; round <= 5; ++round) {
        battle.passRound();
        EXPECT_EQ(enemies[0]->buffNode->getChildrenCount(), 1u)
            << "icon stays until the last hit, round " << round;
    }
    // 2 % of the maximum is 20 per hit for 1000 HP and 40 for 2000 HP. The hits stay equal as HP
    // falls, so the share is not taken from the current HP.
    EXPECT_EQ(enemies[0]->hp, 1000 - 5 * 20);
    EXPECT_EQ(enemies[2]->hp, 2000 - 5 * 40);
    battle.passRound();
    for (FakeTroop* enemy : enemies) {
        EXPECT_EQ(enemy->poisonHits, 5);
        EXPECT_EQ(running(enemy), 0u);
        EXPECT_EQ(enemy->buffNode->getChildrenCount(), 0u);
        EXPECT_TRUE(enemy->record.empty());
    }
}

TEST_F(SkillEffects, ReductionsKeepTheLargerValuePerElementAndATimedOneEnds) {
    FakeTroop* leader = battle.addCard(1, 0, 201); // 10 % from every element, for good
    FakeTroop* card = battle.addCard(0);
    DSkillManager::sharedManager()->applyPassiveSkill(leader->handle());
    EXPECT_EQ(battle.reduction, (std::array<int, 5>{10, 10, 10, 10, 10}));
    use(card, 204); // 50 % from water, for good
    // Water takes the larger of 10 and 50, the others keep their 10. Adding up would give 60 for
    // water, and overwriting the whole set would give 0 for the other four.
    EXPECT_EQ(battle.reduction, (std::array<int, 5>{50, 10, 10, 10, 10}));

    FakeSkillBattle timed;
    FakeTroop* other = timed.addCard(0);
    other->active = 200; // 50 % from all for 3 rounds
    DSkillManager::sharedManager()->useActiveSkill(other->handle());
    EXPECT_EQ(timed.reduction[1], 50);
    EXPECT_EQ(timed.teamTroop->buffNode->getChildrenCount(), 1u);
    timed.passRound();
    timed.passRound();
    EXPECT_EQ(timed.reduction[1], 50);
    // Its end clears every reduction and must not bring its own values back.
    timed.passRound();
    EXPECT_EQ(timed.reduction, (std::array<int, 5>{}));
    EXPECT_EQ(running(timed.teamTroop), 0u);
    EXPECT_EQ(timed.teamTroop->buffNode->getChildrenCount(), 0u);
    EXPECT_TRUE(timed.teamTroop->record.empty());
}

TEST_F(SkillEffects, ADelayMovesTheCountdownAndTheIconCountsItDown) {
    FakeTroop* card = battle.addCard(1);
    FakeTroop* enemy = battle.addEnemy(0);
    enemy->turnPeriod = 3;
    enemy->turnCounter = 2;
    use(card, 300);
    // The counter of 2 less the delay of 3 gives -1. The countdown shown is the period less the
    // counter: 3 - (-1) = 4.
    EXPECT_EQ(enemy->turnCounter, -1);
    EXPECT_EQ(enemy->shownCountdown, 4);
    // A newly created 300 has 0 rounds, as the id table shows, so this 3 is set when the skill
    // lands on the enemy.
    EXPECT_EQ(runningSkill(enemy, 0)->getRemainingRounds(), 3);
    for (int i = 0; i < 3; ++i)
        battle.passRound();
    EXPECT_EQ(running(enemy), 1u);
    // The entry outlives three rounds and goes with the fourth, in step with the 4 shown as
    // countdown.
    battle.passRound();
    EXPECT_EQ(running(enemy), 0u);
}

TEST_F(SkillEffects, LoweredDefenceHoldsFiveRoundsThenComesBack) {
    FakeTroop* card = battle.addCard(1);
    battle.addEnemy(0);
    use(card, 401);
    // 75 % taken off leaves a factor of 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(battle.defenceFactor, 0.25f);
    // Four rounds keep the factor and the fifth restores 1.0. Checking both sides of that edge
    // catches an end that comes one round early or late.
    for (int i = 0; i < 4; ++i)
        battle.passRound();
    EXPECT_FLOAT_EQ(battle.defenceFactor, 0.25f);
    battle.passRound();
    EXPECT_FLOAT_EQ(battle.defenceFactor, 1.0f);
}

TEST_F(SkillEffects, AttackRaiseAndSecondHitSetTheirValueAndTheirEndPutsTheBaseBack) {
    FakeTroop* thunder = battle.addCard(2);
    FakeTroop* water = battle.addCard(0);
    use(thunder, 507);
    EXPECT_EQ(thunder->attack, 2000);
    // The raise goes by element: the water card in the same team stays at its base of 1000.
    EXPECT_EQ(water->attack, 1000);
    use(water, 601);
    EXPECT_EQ(water->multiHit, 200);
    EXPECT_EQ(thunder->multiHit, 0);
    // Raises and second hits are made with a round count near the largest int, so passing rounds
    // would not reach their end here and end() is called directly.
    runningSkill(thunder, 0)->end();
    runningSkill(water, 0)->end();
    EXPECT_EQ(thunder->attack, 1000);
    EXPECT_EQ(water->multiHit, 0);
}

TEST_F(SkillEffects, HealsAtOnceOrEveryRoundAfterTheFirst) {
    FakeTroop* card = battle.addCard(5);
    card->baseRecover = 200;
    battle.teamTroop->hp = 100;
    use(card, 700); // 500 % of 200 at once
    EXPECT_EQ(battle.heals, (std::vector<int>{1000}));
    battle.passRound();
    EXPECT_EQ(battle.heals.size(), 1u);

    // The 1000 from the first heal is still recorded and would hide whether 706 heals on its first
    // apply.
    battle.heals.clear();
    use(card, 706); // 10 % of 200 per round, from the second apply on
    EXPECT_TRUE(battle.heals.empty());
    battle.passRound();
    battle.passRound();
    EXPECT_EQ(battle.heals, (std::vector<int>{20, 20}));

    // 704 keeps its values as they stand: it ends before it could heal.
    FakeSkillBattle other;
    FakeTroop* healer = other.addCard(5);
    other.teamTroop->hp = 100;
    // In the id table 704 has first=0 and r=0: its first apply heals nothing, and no round is left
    // for a second one.
    use(healer, 704);
    other.passRound();
    other.passRound();
    EXPECT_TRUE(other.heals.empty());
    EXPECT_EQ(running(healer), 0u);
}

TEST_F(SkillEffects, ReviveSavesOnceAndOnlyFromAShareAtItsThreshold) {
    struct Case {
        float hpAtTick; // team HP (of 3000) at the round tick before the blow
        bool saved;
    };
    // The threshold is 0.7 and counts as reached when equal: 2100 / 3000 is 0.7 and saves, 2099 /
    // 3000 is just below and does not.
    for (Case c : {Case{2100, true}, Case{2099, false}}) {
        FakeSkillBattle fresh;
        FakeTroop* leader = fresh.addCard(1, 0, 800);
        DSkillManager::sharedManager()->applyPassiveSkill(leader->handle());
        EXPECT_EQ(fresh.teamTroop->record.count("800"), 1u) << "a revive leader skill is kept for resume";
        fresh.teamTroop->hp = c.hpAtTick;
        // This tick must come before the blow, because the share is taken here and not from the HP
        // the blow leaves.
        fresh.passRound();
        fresh.hitTeam(5000);
        EXPECT_EQ(fresh.teamTroop->hp, c.saved ? 1 : 0) << c.hpAtTick;
        if (!c.saved)
            continue;
        // The first save left 1 HP. The skill is still on the list until the next tick, but it has
        // been spent, so this blow ends at 0.
        fresh.hitTeam(5000); // a second blow in the same enemy phase
        EXPECT_EQ(fresh.teamTroop->hp, 0);
        fresh.passRound();
        EXPECT_EQ(running(fresh.teamTroop), 0u);
        EXPECT_TRUE(fresh.teamTroop->record.empty());
    }
    // A team without maximum HP has share 0: it is not saved.
    FakeSkillBattle empty;
    empty.teamTroop->hp = empty.teamTroop->maxHP = 0;
    empty.teamTroop->list->addRunningSkill(800);
    empty.hitTeam(1);
    EXPECT_EQ(empty.heals.size(), 0u);
}

TEST_F(SkillEffects, MoveTimeHoldsUntilItsEnd) {
    FakeTroop* card = battle.addCard(1);
    use(card, 1001);
    EXPECT_EQ(battle.moveTime, 3.0f);
    battle.passRound();
    EXPECT_EQ(battle.moveTime, 3.0f);
    // The skill is made with 9999999 rounds, so its end is called by hand to see the 1.5 come
    // back.
    runningSkill(battle.teamTroop, 0)->end();
    EXPECT_EQ(battle.moveTime, 1.5f);
    // An id without a time does not take the drag time away.
    use(card, 1050);
    EXPECT_EQ(battle.moveTime, 1.5f);
}

TEST_F(SkillEffects, FreezeStartsTheFreeMoveAndBlocksASecondUntilItsSecondTick) {
    FakeTroop* card = battle.addCard(1, 1101);
    ASSERT_TRUE(DSkillManager::sharedManager()->canUseActiveSkill(card->handle()));
    DSkillManager::sharedManager()->useActiveSkill(card->handle());
    EXPECT_EQ(battle.freezes, (std::vector<float>{10.0f}));
    EXPECT_FALSE(DSkillManager::sharedManager()->canUseActiveSkill(card->handle()));
    // Made with one round, the skill is still listed after this tick and keeps refusing a second
    // freeze; the next tick frees it.
    battle.passRound();
    EXPECT_FALSE(DSkillManager::sharedManager()->canUseActiveSkill(card->handle()));
    battle.passRound();
    EXPECT_TRUE(DSkillManager::sharedManager()->canUseActiveSkill(card->handle()));
}

TEST_F(SkillEffects, ElementChangeInItsFixedAndRandomForms) {
    // Fixes the draws whatever tests ran before. The checks below hold for ranges, not for
    // particular draws, so they don't depend on the number 7.
    GameRandom::shared()->seed(7);
    FakeTroop* card = battle.addCard(1);
    use(card, 1534); // light into dark
    use(card, 1560); // a type on the board other than water into water
    use(card, 1211); // fire into fire: the target is drawn again
    ASSERT_EQ(battle.changes.size(), 3u);
    EXPECT_EQ(battle.changes[0], (std::pair<int, int>{3, 4}));
    EXPECT_NE(battle.changes[1].first, 0);
    EXPECT_NE(battle.changes[1].first, 3) << "no light gem is left on the board";
    EXPECT_EQ(battle.changes[1].second, 0);
    EXPECT_EQ(battle.changes[2].first, 1);
    EXPECT_NE(battle.changes[2].second, 1);
    EXPECT_GE(battle.changes[2].second, 0);
    // Type 5 is a valid target: the board counts six gem types, one more than the five elements of
    // the reductions.
    EXPECT_LE(battle.changes[2].second, 5);

    // Only water on the board: no source fits, nothing changes, one line says why.
    FakeSkillBattle onlyWater;
    // The index is the gem type, so all 30 gems are type 0. That is also the target of 1560, which
    // leaves no other type to draw as source.
    onlyWater.gems = {30, 0, 0, 0, 0, 0};
    FakeTroop* other = onlyWater.addCard(1);
    LogCapture log;
    other->active = 1560;
    DSkillManager::sharedManager()->useActiveSkill(other->handle());
    EXPECT_TRUE(onlyWater.changes.empty());
    EXPECT_TRUE(log.contains(CCLogLevel::Warning, "element change 1560"));
}

TEST_F(SkillEffects, ElementChangeDrawsRepeatFromTheSameSeed) {
    auto draws = [](uint64_t seed) {
        FakeSkillBattle fresh;
        GameRandom::shared()->seed(seed);
        FakeTroop* card = fresh.addCard(1);
        std::vector<std::pair<int, int>> seen;
        for (int id : {1566, 1569, 1266, 1299}) {
            // Puts back the same board before each id, so a draw doesn't depend on which gems the
            // previous change used up.
            fresh.gems = {5, 5, 5, 5, 5, 5};
            card->active = id;
            DSkillManager::sharedManager()->useActiveSkill(card->handle());
        }
        return fresh.changes;
    };
    // Only equal seeds are compared. Two different seeds could draw the same pairs by chance, so a
    // check that they differ would not be reliable.
    EXPECT_EQ(draws(11), draws(11));
    for (auto [from, to] : draws(11))
        EXPECT_NE(from, to);
}
