// Usability, leader skills, the order of a list's ticks, icons, and resume
// from the fighter records.
#include <gtest/gtest.h>

#include "FakeSkillBattle.h"
#include "battle/skills/DSkillManager.h"
#include "battle/skills/DTroopSkillData.h"
#include "engine/support/CCArray.h"
#include "tests/support/LogCapture.h"

namespace {

// Checks the rules around the skills rather than their values: when a card may use one, how leader
// skills combine, in what order a list ticks, where icons sit and how saved records come back.
// Active skills go through the shared manager by way of the card's active field, and passive ones
// need their own applyPassiveSkill() call after the cards are added. Other tests put ids straight
// onto a troop's list with addRunningSkill(), which skips the usability check. Ticking one list
// moves that troop alone, while passRound() moves the battle on. Resume tests fill a troop's
// record and totalRound first, since restore() works out the elapsed rounds from them.
bool canUse(FakeTroop* card, int id) {
    // The id stays on the card after the check, so a later use has to set its own id first.
    card->active = id;
    return DSkillManager::sharedManager()->canUseActiveSkill(card->handle());
}

DTroopSkillData* entry(FakeTroop* troop, unsigned int i) {
    return static_cast<DTroopSkillData*>(troop->list->getRunningSkills()->objectAtIndex(i));
}

} // namespace

TEST(SkillUsability, RefusalsByHPTypeCodeAndSourceGem) {
    FakeSkillBattle battle;
    FakeTroop* card = battle.addCard(1);
    battle.addEnemy(0);
    FakeTroop* poisoned = battle.addEnemy(1);

    EXPECT_FALSE(canUse(card, 0));
    EXPECT_FALSE(canUse(card, 702)) << "heals are refused at full HP";
    // One point below the maximum is enough to allow a heal.
    battle.teamTroop->hp -= 1;
    EXPECT_TRUE(canUse(card, 702));

    EXPECT_TRUE(canUse(card, 101));
    // Id 100 blocks 101 because both have type code 6, and one carrier is enough although the
    // other enemy has none. The delay 300 has type code 5 and stays usable.
    poisoned->list->addRunningSkill(100);
    EXPECT_FALSE(canUse(card, 101)) << "one enemy of the row still carries a poison";
    EXPECT_TRUE(canUse(card, 300)) << "another type code";

    battle.gems[3] = 0;
    EXPECT_FALSE(canUse(card, 1534)) << "no light gem to change";
    EXPECT_TRUE(canUse(card, 1560)) << "a random source always counts as present";
    EXPECT_TRUE(canUse(card, 1234)) << "below 1500 the source gem is not asked for";

    // Ids that make no skill: usable, without a probe to look at.
    EXPECT_TRUE(canUse(card, 950));
    EXPECT_TRUE(canUse(card, 3001));
    card->active = 3001;
    // No skill can be made from 3001, so the use must pass without leaving a record or an entry on
    // the team.
    DSkillManager::sharedManager()->useActiveSkill(card->handle());
    EXPECT_TRUE(battle.teamTroop->record.empty());
    EXPECT_EQ(battle.teamTroop->list->getRunningSkills()->count(), 0u);
}

TEST(LeaderSkills, LeaderAndFriendHelperTakeTheLargerValueAndOthersAddNothing) {
    FakeSkillBattle battle;
    FakeTroop* leader = battle.addCard(2, 0, 502);       // thunder x1.5
    FakeTroop* second = battle.addCard(2, 0, 0);         // slot 1: its own passive id is not read
    FakeTroop* friendHelper = battle.addCard(2, 0, 507); // thunder x2
    FakeTroop* stranger = battle.addCard(0, 0, 0);       // a stranger's helper has none
    for (FakeTroop* card : {leader, second, friendHelper, stranger})
        DSkillManager::sharedManager()->applyPassiveSkill(card->handle());
    // 1000 x 2 = 2000, the larger raise alone; adding both results would give 1500 + 2000 = 3500.
    // The card in slot 1 gains as well, since the raise goes by element and not by who brought it.
    for (FakeTroop* card : {leader, second, friendHelper})
        EXPECT_EQ(card->attack, 2000) << "not 3500";
    EXPECT_EQ(stranger->attack, 1000);
    // Each tick applies the raises again, so the x1.5 of the leader must not pull the attack back
    // to 1500 after the x2.
    battle.passRound();
    EXPECT_EQ(leader->attack, 2000) << "ticks keep the larger raise";

    FakeSkillBattle reductions;
    // The larger value comes first here, the reverse of the raises above: the 10 % applied second
    // must not lower the 20 %.
    FakeTroop* a = reductions.addCard(1, 0, 202);
    FakeTroop* b = reductions.addCard(1, 0, 201);
    DSkillManager::sharedManager()->applyPassiveSkill(a->handle());
    DSkillManager::sharedManager()->applyPassiveSkill(b->handle());
    EXPECT_EQ(reductions.reduction, (std::array<int, 5>{20, 20, 20, 20, 20}));
}

TEST(LeaderSkills, APerRoundHealHealsNothingAtSetUpThenAtEveryTick) {
    FakeSkillBattle battle;
    FakeTroop* leader = battle.addCard(1, 0, 705);
    // 705 heals 5 % of the base recovery, so 400 gives 20 per tick.
    leader->baseRecover = 400;
    battle.teamTroop->hp = 10;
    DSkillManager::sharedManager()->applyPassiveSkill(leader->handle());
    EXPECT_TRUE(battle.heals.empty());
    EXPECT_TRUE(leader->record.empty()) << "a passive skill has no record";
    battle.passRound();
    battle.passRound();
    EXPECT_EQ(battle.heals, (std::vector<int>{20, 20}));
}

TEST(SkillLists, PassiveTicksFirstThenRunningFromTheLast) {
    FakeSkillBattle battle;
    FakeTroop* card = battle.addCard(1, 0, 705);
    battle.teamTroop->hp = 10;
    DSkillManager::sharedManager()->applyPassiveSkill(card->handle()); // 5 per round
    card->list->addRunningSkill(706);                                  // 10 per round
    card->list->addRunningSkill(708);                                  // 50 per round
    battle.passRound();
    // With a base recovery of 100 the percentages read as amounts. The passive 5 comes first, then
    // the running list from its end: 708 with 50 before 706 with 10. Walking backwards lets an
    // entry leave without shifting those still to be ticked.
    EXPECT_EQ(battle.heals, (std::vector<int>{5, 50, 10}));
}

TEST(SkillLists, PassiveTicksStopAtTeamHPZeroWhileTheReviveStillWorks) {
    FakeSkillBattle battle;
    FakeTroop* card = battle.addCard(1, 0, 705);
    battle.teamTroop->hp = 2900;
    DSkillManager::sharedManager()->applyPassiveSkill(card->handle());
    // Must be added while the team has 2900 of 3000 HP. The revive remembers that share, about
    // 0.97, and compares it with its threshold of 0.7 later, when the HP is already 0.
    battle.teamTroop->list->addRunningSkill(800);
    battle.teamTroop->hp = 0;
    // Ticks the card's list alone, so the revive on the team's list keeps the share it took at
    // 2900 HP.
    card->list->onRoundPassed();
    EXPECT_TRUE(battle.heals.empty());
    battle.teamTroop->list->applyRebornSkills();
    EXPECT_EQ(battle.teamTroop->hp, 1);
}

TEST(SkillLists, IconsStackAndStayPutWhenAnEarlierOneGoes) {
    FakeSkillBattle battle;
    // The team's icons go up a column.
    battle.teamTroop->list->addRunningSkill(200); // 3 rounds
    battle.teamTroop->list->addRunningSkill(213); // 5 rounds
    EXPECT_EQ(entry(battle.teamTroop, 0)->getIcon()->getPositionInPixels().y, 40);
    EXPECT_EQ(entry(battle.teamTroop, 1)->getIcon()->getPositionInPixels().y, 80);
    EXPECT_STREQ(DSkillDisplay::iconNameForSkill(213), "buff_add_df.png");
    // Three ticks end 200 and leave 213, which moves to index 0 of the list while its icon keeps y
    // 80. An icon's place therefore can't be worked out from its list index.
    for (int i = 0; i < 3; ++i)
        battle.teamTroop->list->tickRunningSkills();
    ASSERT_EQ(battle.teamTroop->list->getRunningSkills()->count(), 1u);
    EXPECT_EQ(entry(battle.teamTroop, 0)->getIcon()->getPositionInPixels().y, 80);

    // An enemy's icons go along a line; a new one takes the first free slot.
    FakeTroop* enemy = battle.addEnemy(0);
    enemy->list->addRunningSkill(100); // poison, 5 rounds
    enemy->list->addRunningSkill(400); // lowered defence, ends first
    enemy->list->addRunningSkill(300); // delay, 5 rounds here
    EXPECT_EQ(entry(enemy, 0)->getIcon()->getPositionInPixels().x, 0);
    EXPECT_EQ(entry(enemy, 1)->getIcon()->getPositionInPixels().x, 40);
    EXPECT_EQ(entry(enemy, 2)->getIcon()->getPositionInPixels().x, 80);
    // Ticks until the first of the three ends. It relies on 400 running out alone; if two ended in
    // one tick, the check of entry 1 below would fail.
    while (enemy->list->getRunningSkills()->count() == 3)
        enemy->list->tickRunningSkills();
    ASSERT_EQ(entry(enemy, 1)->getSkill()->getSkillId(), 300);
    EXPECT_EQ(entry(enemy, 1)->getIcon()->getPositionInPixels().x, 80) << "stays put";
    enemy->list->addRunningSkill(401);
    // The new entry is third in the list but gets the second slot, x 40. Taking the list length as
    // the slot would give x 80, on top of the delay's icon.
    EXPECT_EQ(entry(enemy, 2)->getIcon()->getPositionInPixels().x, 40) << "the freed slot";

    // Ids outside 100-499 show none.
    FakeTroop* card = battle.addCard(1);
    card->list->addRunningSkill(502);
    EXPECT_EQ(entry(card, 0)->getIcon(), nullptr);
    EXPECT_EQ(card->buffNode->getChildrenCount(), 0u);
}

TEST(SkillResume, RecordsComeBackWithTheElapsedRoundsTakenOff) {
    // The interrupted battle: a 3-round reduction added at round 4 ends at the
    // third tick.
    FakeSkillBattle battle;
    battle.teamTroop->totalRound = 5; // resumed one round later
    // A record maps the id to the round count at which the skill was added. Here 5 - 4 = 1 round
    // has passed, which leaves 2 of the 3.
    battle.teamTroop->record = {{"200", 4}};
    battle.restore(battle.teamTroop);
    EXPECT_EQ(battle.reduction[2], 50) << "in force at once";
    EXPECT_EQ(battle.teamTroop->buffNode->getChildrenCount(), 1u);
    // Uses the first of the two rounds left, so the passRound() below already ends the reduction.
    battle.teamTroop->list->tickRunningSkills(); // the team's extra tick on resume
    EXPECT_EQ(battle.reduction[2], 50);
    battle.passRound();
    EXPECT_EQ(battle.reduction[2], 0) << "one round earlier than in the interrupted battle";
    EXPECT_TRUE(battle.teamTroop->record.empty());

    // A poison on an enemy, two rounds in: three hits left.
    FakeTroop* enemy = battle.addEnemy(0);
    enemy->totalRound = 7;
    enemy->record = {{"100", 5}};
    battle.restore(enemy);
    // 7 - 5 = 2 rounds have passed, so 3 of the poison's 5 are left. Restoring it takes no further
    // round off.
    EXPECT_EQ(entry(enemy, 0)->getSkill()->getRemainingRounds(), 3);
    EXPECT_EQ(enemy->buffNode->getChildrenCount(), 1u);
}

TEST(SkillResume, RunOutAndBrokenRecordsRestoreNothingWrongly) {
    FakeSkillBattle battle;
    FakeTroop* enemy = battle.addEnemy(0);
    enemy->totalRound = 10;
    // Ten rounds have passed for a skill of 5, so nothing is put back and the stale record is
    // dropped.
    enemy->record = {{"100", 0},   // ran out long ago
                     {"abc", 3},   // not an id
                     {"950", 3},   // names no skill
                     {"-4", 3},    // negative
                     {"401", 12}}; // recorded ahead of the count: nothing elapsed
    LogCapture log;
    battle.restore(enemy);
    ASSERT_EQ(enemy->list->getRunningSkills()->count(), 1u);
    EXPECT_EQ(entry(enemy, 0)->getSkill()->getSkillId(), 401);
    // 10 - 12 is -2 and counts as 0. Taking it off as it stands would lengthen the skill to 7
    // rounds before its activation.
    EXPECT_EQ(entry(enemy, 0)->getSkill()->getRemainingRounds(), 4)
        << "5 rounds, one taken by its activation";
    EXPECT_EQ(enemy->buffNode->getChildrenCount(), 1u) << "the run-out poison leaves no icon";
    EXPECT_EQ(enemy->record.count("100"), 0u) << "nor its record";
    size_t skipped = 0; // the three records that name no skill, one warning each
    // Counts only warnings with this text, so other log lines don't matter. The run-out 100 must
    // not add one: its id is valid, it is merely over.
    for (const CCLogRecord& record : log.records())
        skipped += record.level == CCLogLevel::Warning &&
                   record.message.find("saved running skill") != std::string::npos;
    EXPECT_EQ(skipped, 3u) << log.text();
}
