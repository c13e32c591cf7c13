/*
 * Checks how mission, round and fighter records are built from server JSON and what they compute
 * from it: recovery averages, start counters, team totals, earnings, drops and rule multipliers.
 * Small helpers turn enemy texts into a round or put the fixture server's rounds on a mission, and
 * several tests then set curHP directly to stand for a fight. Rounds feed the mission's sums, and
 * the mission's rule scales them. Start counters depend on the shared GameRandom and on the
 * tutorial step, so a test that compares them must seed the generator before it builds a round.
 */
#include <climits>
#include <set>
#include <vector>

#include "common/GameRandom.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "net/records/SocialDataItem.h"
#include "tests/missions/support/MissionFixtures.h"
#include "tests/support/LogCapture.h"

using namespace missiontest;

namespace {

// The cast is unchecked, so the list must hold SoldierInfo objects and i must lie below its count.
SoldierInfo* soldierAt(CCArray* list, unsigned int i) {
    return static_cast<SoldierInfo*>(list->objectAtIndex(i));
}

// A round of enemies with these recoveries and "turn" values.
RoundInfo* roundOf(const std::vector<int>& restores, int turn = 1) {
    // A comma goes in front of each text but the first, so {1, 2} gives two array elements and an
    // empty vector gives a valid empty "card" array.
    std::string cards;
    for (int restore : restores)
        cards += (cards.empty() ? "" : ",") + enemyText(restore, 300, turn);
    return RoundInfo::createWithJson(parse("{\"card\":[" + cards + "],\"egg\":[],\"exp\":[],\"coin\":[]}"));
}

// The fixture server's task/begin rounds on a mission.
MissionInfo* fixtureMission() {
    JSONNode lst = fixtureReply("task/begin").find("retData").find("lst");
    MissionInfo* mission =
        MissionInfo::createWithJson(parse(R"({"name":"炎之祭坛","codenum":10003,"ports":2})"));
    // The rounds are not part of the task record parsed above; they come from the begin reply and
    // have to be attached before earnings or drops can be asked for.
    mission->setRounds(roundsOf(lst));
    return mission;
}

// Round and enemy are both counted from zero: enemy(mission, 1, 0) is the first enemy of the
// second round.
SoldierInfo* enemy(MissionInfo* mission, unsigned int round, unsigned int i) {
    return soldierAt(static_cast<RoundInfo*>(mission->getRounds()->objectAtIndex(round))->getSoldiers(), i);
}

class MissionRecordsTest : public MissionTest {};

TEST_F(MissionRecordsTest, RoundRecoverIsTheEnemiesIntegerAverage) {
    // The sum is divided by the number of enemies and the fraction dropped, so 1 + 1 + 2 gives 4 /
    // 3 = 1. A round without enemies must give 0 and not divide by zero.
    struct Case {
        std::vector<int> restores;
        int recover;
    } cases[] = {{{}, 0}, {{10, 11, 12}, 11}, {{1, 1, 2}, 1}, {{7}, 7}};
    for (const Case& c : cases) {
        RoundInfo* round = roundOf(c.restores);
        EXPECT_EQ(round->getRecover(), c.recover) << c.restores.size() << " enemies";
        EXPECT_EQ(round->getSoldiers()->count(), c.restores.size());
    }
    JSONNode lst = fixtureReply("task/begin").find("retData").find("lst");
    EXPECT_EQ(RoundInfo::createWithJson(lst.at(0))->getRecover(), 11);
    // No "card" list at all: no enemies.
    EXPECT_EQ(RoundInfo::createWithJson(parse(R"({"egg":[{}]})"))->getSoldiers()->count(), 0u);
}

// A wave read past its bound holds its first six enemies (one warning line),
// and its recovery is theirs alone.
TEST_F(MissionRecordsTest, AWaveHoldsItsFirstSixEnemies) {
    // The capture has to exist before the round is built, because the warning is logged while the
    // JSON is read.
    LogCapture log;
    // The last two recoveries are large so that counting them would show: all eight sum to 171 and
    // would average 21 instead of 3.
    RoundInfo* round = roundOf({1, 2, 3, 4, 5, 6, 70, 80});
    ASSERT_EQ(round->getSoldiers()->count(), 6u);
    EXPECT_EQ(getCardAttribute(soldierAt(round->getSoldiers(), 5), "RESTORE")->toInt(), 6);
    EXPECT_EQ(round->getRecover(), 3); // 21 / 6
    EXPECT_EQ(log.count(CCLogLevel::Warning, "holds 8 entries; the first 6"), 1u) << log.text();
}

TEST_F(MissionRecordsTest, EnemyStartCountersFollowTurnSeedAndTutorial) {
    // Counters are drawn while the round is built, so seeding right before that makes a run
    // repeatable. The shared generator is left advanced afterwards, which is why each call seeds
    // it again.
    auto countersFor = [](uint64_t seed, int turn) {
        GameRandom::shared()->seed(seed);
        std::vector<int> counters;
        RoundInfo* round = roundOf({1, 2, 3, 4, 5, 6}, turn); // a wave holds six
        for (CCObject* s : *round->getSoldiers())
            counters.push_back(static_cast<SoldierInfo*>(s)->getTotalRound());
        return counters;
    };
    // Counters from six seeds with six enemies each are gathered in one set, so that a turn of 3
    // is seen to give both 0 and 1. With a turn of 1 the same seeds give nothing but 0.
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        const std::vector<int> counters = countersFor(seed, 3);
        EXPECT_EQ(countersFor(seed, 3), counters) << "seed " << seed;
        seen.insert(counters.begin(), counters.end());
        for (int counter : countersFor(seed, 1))
            EXPECT_EQ(counter, 0);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    // Drawing on the looks stream between enemies changes nothing.
    const std::vector<int> quiet = countersFor(11, 2);
    // Same seed as the quiet run, but six rounds of one enemy each, with a looks() draw before
    // each round. Equal counters show that looks() does not advance the stream the counters use,
    // and that grouping enemies into rounds does not change their draws.
    GameRandom::shared()->seed(11);
    std::vector<int> busy;
    for (int i = 0; i < 6; ++i) {
        GameRandom::shared()->looks().next();
        busy.push_back(soldierAt(roundOf({i + 1}, 2)->getSoldiers(), 0)->getTotalRound());
    }
    EXPECT_EQ(busy, quiet);

    // While the tutorial runs every enemy starts at 0.
    playerAtTutorialStep(3);
    // These seeds gave some ones at turn 3 above, so the zeros here come from the tutorial step
    // alone.
    for (uint64_t seed = 1; seed <= 6; ++seed)
        for (int counter : countersFor(seed, 3))
            EXPECT_EQ(counter, 0);
}

TEST_F(MissionRecordsTest, OwnFightersComeFromTheirCardsAroundEmptySlots) {
    // The bag's order is not the card_index order: card 12 stands first.
    JSONNode bag = JSONNode::array();
    bag.push_back(parse(cardText(12, 5, 1, 900, R"(,"teamIdx":4)", R"(,"HP":700)")));
    bag.push_back(parse(cardText(3, 6, 2, 100, R"(,"teamIdx":0)", R"(,"HP":300)")));
    bag.push_back(parse(cardText(0, 7, 3, 200, R"(,"teamIdx":2)", R"(,"HP":200)")));
    Cardmanager::sharedCardmanager()->setCards(bag);

    MissionInfo* mission = MissionInfo::createWithJson(parse(R"({"codenum":10001})"));
    mission->createPlayerSoldiers();
    // teamIdx decides the slot, so the fighters come out as cards 3, 0 and 12 for slots 0, 2 and
    // 4. The array is packed while getIndex() keeps the slot: position 1 holds the fighter with
    // index 2.
    CCArray* soldiers = mission->getPlayerSoldiers();
    ASSERT_EQ(soldiers->count(), 3u);
    const struct {
        int index;
        const char* cardIndex;
        int hp;
    } expected[] = {{0, "3", 300}, {2, "0", 200}, {4, "12", 700}};
    for (unsigned int i = 0; i < 3; ++i) {
        SoldierInfo* soldier = soldierAt(soldiers, i);
        EXPECT_EQ(soldier->getIndex(), expected[i].index);
        EXPECT_EQ(soldier->getBelongTyped(), SoldierInfo::kOwnCard);
        EXPECT_EQ(soldier->getCardIndex()->str(), expected[i].cardIndex);
        EXPECT_EQ(soldier->getCardInfo().find("card_index").asString(), expected[i].cardIndex);
        EXPECT_EQ(soldier->getCurHP(), expected[i].hp);
    }
    // A card_index the bag does not hold, or no number: an empty record.
    for (const char* missing : {"9", "abc", ""}) {
        // Card 0 is in the bag, so reading "abc" or an empty text as the number 0 would find a
        // real card. The empty record shows that such texts are refused instead.
        SoldierInfo* lost = SoldierInfo::createForCard(missing);
        EXPECT_TRUE(lost->getCardInfo().empty()) << missing;
        EXPECT_EQ(lost->getCurHP(), 0);
    }
    // After clearing, the getter returns null and not an empty array, so callers must check it
    // before use.
    mission->clearPlayerSoldiers();
    EXPECT_EQ(mission->getPlayerSoldiers(), nullptr);
}

TEST_F(MissionRecordsTest, PlayerSideCountsTheHelpersHitPointsNotItsRecovery) {
    JSONNode bag = JSONNode::array();
    bag.push_back(parse(cardText(1, 5, 4, 900, R"(,"teamIdx":0)", R"(,"HP":500,"RESTORE":30)")));
    bag.push_back(parse(cardText(2, 6, 2, 100, R"(,"teamIdx":1)", R"(,"HP":300,"RESTORE":20)")));
    Cardmanager::sharedCardmanager()->setCards(bag);
    MissionInfo* mission = MissionInfo::createWithJson(parse("{}"));
    mission->createPlayerSoldiers();

    JSONNode helperRecord = JSONNode::object();
    helperRecord.push_back("UID", JSONNode("20002"));
    helperRecord.push_back("userInfo_headImg",
                           parse(cardText(44, 9, 1, 10, "", R"(,"HP":1000,"RESTORE":99)")));
    SocialDataItem helperItem(helperRecord);
    // The helper comes from a friend's record and not from the bag, so it has no card index. Its
    // kind and slot are set by hand before it joins the team.
    SoldierInfo* helper = SoldierInfo::createForHelper(&helperItem);
    helper->setBelongTyped(SoldierInfo::kFriendHelper);
    helper->setIndex(2);
    EXPECT_EQ(helper->getCardIndex(), nullptr);
    mission->getPlayerSoldiers()->addObject(helper);

    // Hit points add up over all three fighters, 500 + 300 + 1000 = 1800. Recovery takes the two
    // own cards only, 30 + 20 = 50; with the helper's 99 it would be 149.
    PlayerMaster* side = PlayerMaster::createWithTeam(mission->getPlayerSoldiers());
    EXPECT_EQ(side->getHP(), 1800);
    EXPECT_EQ(side->getTotalHP(), 1800);
    EXPECT_EQ(side->getRecover(), 50);
    EXPECT_EQ(side->getCardAtt(), 4);
    EXPECT_EQ(side->getTotalRound(), 0);

    // No fighters at all: a side of zeros.
    for (CCArray* none : {static_cast<CCArray*>(nullptr), CCArray::array()}) {
        PlayerMaster* empty = PlayerMaster::createWithTeam(none);
        EXPECT_EQ(empty->getHP() + empty->getTotalHP() + empty->getRecover() + empty->getCardAtt(), 0);
    }
}

TEST_F(MissionRecordsTest, EarningsAndDropsComeOnlyFromDefeatedEnemies) {
    MissionInfo* mission = fixtureMission();
    mission->setRule(parse(R"({"desc":"x","expMul":1.5,"coinMul":2,"goldMul":1,"braveMul":1,"rateMul":1})"));
    EXPECT_EQ(mission->getEarnedExp(), 0);
    EXPECT_EQ(getRewardCardCount(mission), 0);

    // Round 1: exp 4, 3, 2 and coin 10, 20, 30; enemy 1 drops a rarity-4 card.
    enemy(mission, 0, 0)->curHP = 0;
    // Hit points below zero count as defeated, just like exactly zero.
    enemy(mission, 0, 1)->curHP = -40;
    EXPECT_EQ(mission->getEarnedExp(), 10); // 7 x 1.5 = 10.5, truncated
    // Coins have their own multiplier: (10 + 20) x 2 = 60. The third enemy still lives, so its 30
    // is left out.
    EXPECT_EQ(mission->getEarnedCoin(), 60);
    EXPECT_EQ(getRewardCardCount(mission), 1); // enemy 0's drop is an empty object

    // The boss still lives: its drop does not count until it falls.
    EXPECT_EQ(getRewardCardCount(mission), 1);
    enemy(mission, 1, 0)->curHP = 0;
    EXPECT_EQ(mission->getEarnedExp(), 40); // 27 x 1.5 = 40.5
    // Drops are listed in round order, so the boss's card stands second both here and in
    // getDroppedCards().
    CCArray* rarities = getRewardCardRarities(mission);
    ASSERT_EQ(rarities->count(), 2u);
    EXPECT_EQ(static_cast<CCString*>(rarities->objectAtIndex(0))->str(), "4");
    EXPECT_EQ(static_cast<CCString*>(rarities->objectAtIndex(1))->str(), "5");
    EXPECT_EQ(mission->getDroppedCards().at(1).find("card_id").asString(), "520");
}

TEST_F(MissionRecordsTest, ShortParallelListsGiveNoDropAndNoReward) {
    // The lists are matched to enemies by position. Enemy 1 has "x" as its exp and enemy 2 has no
    // entry, so both add 0 and the sum stays 3. "coin" is a number and not a list, which gives 0
    // for all three.
    RoundInfo* round = RoundInfo::createWithJson(
        parse("{\"card\":[" + enemyText(5) + "," + enemyText(6) + "," + enemyText(7) + "],\"egg\":[" +
              cardText(0, 9, 1, 1) + "],\"exp\":[3,\"x\"],\"coin\":7}"));
    ASSERT_EQ(round->getSoldiers()->count(), 3u);
    for (CCObject* s : *round->getSoldiers())
        static_cast<SoldierInfo*>(s)->curHP = 0;
    EXPECT_EQ(round->getDefeatedExp(), 3);
    EXPECT_EQ(round->getDefeatedCoin(), 0);
    EXPECT_EQ(round->getDroppedCards().size(), 1u);
    EXPECT_TRUE(soldierAt(round->getSoldiers(), 2)->getEggCardInfo().empty());
}

TEST_F(MissionRecordsTest, NextRoundForgetsOnlyTheSidesSkills) {
    MissionInfo* mission = fixtureMission();
    mission->setPlayerMaster(PlayerMaster::createWithTeam(CCArray::array()));
    // The side's map needs an entry before nextRound(), or finding it empty afterwards would prove
    // nothing.
    mission->getPlayerMaster()->skillAttack["heal"] = 0;
    SoldierInfo* fighter = enemy(mission, 0, 0);
    // addSkillAttack() stores the fighter's totalRound of that moment under the skill's name, so
    // the counter must be set before each call.
    fighter->setTotalRound(2);
    fighter->addSkillAttack("burn");
    fighter->setTotalRound(5);
    fighter->addSkillAttack("burn"); // already running: keeps round 2
    fighter->addSkillAttack("freeze");

    EXPECT_EQ(mission->nextRound(), 1);
    EXPECT_TRUE(mission->getPlayerMaster()->skillAttack.empty());
    EXPECT_EQ(fighter->skillAttack, (std::map<std::string, int>{{"burn", 2}, {"freeze", 5}}));
    fighter->removeSkillAttack("burn");
    EXPECT_EQ(fighter->skillAttack.count("burn"), 0u);
}

TEST_F(MissionRecordsTest, MalformedTaskAndRuleMembersGiveSafeValues) {
    // Scalars are converted where possible: the text "3" becomes 3 and the number 7 becomes "7".
    // Other kinds give 0 or an empty text. Out-of-range counts are clamped, so brave -5 gives 0
    // and ports 1e12 gives INT_MAX.
    MissionInfo* task = MissionInfo::createWithJson(
        parse(R"({"name":7,"codenum":"abc","desc":{},"type":"3","brave":-5,"ports":1e12,"flag":[1]})"));
    EXPECT_EQ(task->getName(), "7");
    EXPECT_EQ(task->getCodenum(), 0);
    EXPECT_EQ(task->getDesc(), "");
    EXPECT_EQ(task->type, 3);
    EXPECT_EQ(task->brave, 0);
    EXPECT_EQ(task->ports, INT_MAX);
    EXPECT_EQ(task->flag, 0);
    EXPECT_EQ(MissionInfo::createWithJson(parse("[1,2]"))->record.isObject(), true);

    // A multiplier that is missing, not numeric, negative or too large for a float falls back to
    // 1, so it cannot wipe out or reverse a reward. The numeric text "2.5" is accepted.
    task->setRule(parse(R"({"desc":"规则","expMul":"2.5","coinMul":"x","goldMul":-1,"rateMul":1e300})"));
    EXPECT_TRUE(task->hasRule());
    EXPECT_FALSE(task->hasLimitedRule());
    EXPECT_EQ(task->getRuleDesc(), "规则");
    EXPECT_FLOAT_EQ(task->expMul, 2.5f);
    EXPECT_FLOAT_EQ(task->coinMul, 1.0f);
    EXPECT_FLOAT_EQ(task->goldMul, 1.0f);
    EXPECT_FLOAT_EQ(task->braveMul, 1.0f);
    EXPECT_FLOAT_EQ(task->rateMul, 1.0f);

    // A huge reward times a multiplier stays inside the int range.
    RoundInfo* round = RoundInfo::createWithJson(
        parse("{\"card\":[" + enemyText(1) + "," + enemyText(1) + "],\"exp\":[2000000000,2000000000]}"));
    for (CCObject* s : *round->getSoldiers())
        static_cast<SoldierInfo*>(s)->curHP = 0;
    CCArray* rounds = CCArray::array();
    rounds->addObject(round);
    task->setRounds(rounds);
    // The two rewards alone sum to 4000000000, already past INT_MAX, and the expMul of 2.5 set
    // above still applies. Neither the sum nor the product may wrap around.
    EXPECT_EQ(task->getEarnedExp(), INT_MAX);
}

TEST_F(MissionRecordsTest, RuleTextsAndTimeLeftNeedARule) {
    MissionInfo* series = MissionInfo::createWithJson(parse(R"({"codenum":50000})"));
    // An end time alone shows nothing; the text stays empty until a rule is set as well.
    series->setEndtime(JSONNode(2000000000));
    EXPECT_EQ(series->getTimeLeftText(), "");
    // A limited rule needs a series kind besides the rule: the task in the previous test had a
    // rule but no kind, and hasLimitedRule() was false.
    series->setSeriesKind(1);
    series->setRule(parse(R"({"desc":"限时"})"));
    EXPECT_TRUE(series->hasLimitedRule());
    EXPECT_EQ(series->getLimitedTimeLeftText(), series->getTimeLeftText());
    // rfind() with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(series->getTimeLeftText().rfind("还有", 0), 0u);

    MissionInfo* task = MissionInfo::createWithJson(parse(R"({"codenum":50001})"));
    task->copyRule(series);
    EXPECT_EQ(task->getRuleDesc(), "限时");
    EXPECT_EQ(task->getLimitedTimeLeftText(), ""); // a task of kind 0
}

} // namespace
