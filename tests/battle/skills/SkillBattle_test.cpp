// Skills in a harness battle: leader skills from the team's slots, the card's
// tap, skills landing on the real team and enemies, and a battle resumed from
// its fighter records.
#include <gtest/gtest.h>

#include "battle/board/DItemLogicManager.h"
#include "battle/combat/DSkillHooks.h"
#include "battle/skills/DSkillDisplay.h"
#include "battle/skills/DSkill.h"
#include "battle/skills/DTroopSKillManager.h"
#include "battle/skills/DTroopSkillData.h"
#include "common/SettingsSettings.h"
#include "common/popups/DAlert.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCUserSettings.h"
#include "tests/battle/combat/CombatFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/LogCapture.h"

namespace battletest {
namespace {

// attrNo: 1 fire, 2 water, 3 thunder, 4 light, 5 dark.
std::string card(int attrNo, int atk, int restore, int skill, int period, int passive) {
    // The arguments sit in the same places as in enemyCard, so 1000 is the HP and the last 1 the
    // turn. The appended text begins with a comma because it continues the fields cardRecord
    // writes; the skill period travels there, apart from the turn.
    return cardRecord(attrNo, attrNo, atk, 1000, restore, 1,
                      ",\"skill\":" + std::to_string(skill) + ",\"FIX_SKILLTURN\":" + std::to_string(period) +
                          ",\"passiveSkill\":" + std::to_string(passive) +
                          ",\"skillName\":\"毒雾\",\"skillDesc\":\"全体敌人中毒\"");
}
// Tests that need exact HP values pass a turn of 9, long enough that the enemy does not strike in
// the few rounds they play.
std::string enemyCard(int attrNo, int hp, int turn = 3) {
    return cardRecord(1, attrNo, 50, hp, 0, turn);
}

// Gives null when the troop has no list or one of another type; running() reads that as no skills.
DTroopSKillManager* listOf(DTroop* troop) {
    return dynamic_cast<DTroopSKillManager*>(troop->getSkillList());
}
unsigned running(DTroop* troop) {
    return listOf(troop) ? listOf(troop)->getRunningSkills()->count() : 0;
}
// Needs a list and an index below running(troop), neither of which is checked here, so tests
// assert the count first.
DSkill* runningSkill(DTroop* troop, unsigned i) {
    return static_cast<DTroopSkillData*>(listOf(troop)->getRunningSkills()->objectAtIndex(i))->getSkill();
}

// Counts "PlayerControll" posts.
class ControlCounter : public CCObject {
public:
    // The null sender means posts from anyone are counted. Counting starts at construction, so
    // tests create the counter after the battle is set up and the player's turn has come.
    ControlCounter() {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(ControlCounter::onPost), "PlayerControll", nullptr);
    }
    // The notification centre holds a plain pointer to this stack object, so it has to be taken
    // off before the object goes.
    ~ControlCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "PlayerControll");
    }
    void onPost(CCObject*) { ++posts; }
    int posts = 0;
};

// Looks only at the direct children of the running scene and returns the first alert, or null when
// there is no scene or no alert.
DAlert* shownAlert() {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    CCArray* children = scene ? scene->getChildren() : nullptr;
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (auto* alert = dynamic_cast<DAlert*>(children->objectAtIndex(i)))
            return alert;
    return nullptr;
}

// Checks the node itself, then its children depth first. The match is a substring, so "5" is also
// found inside a longer text.
bool nodeShowsText(CCNode* node, const std::string& part) {
    if (auto* label = dynamic_cast<CCLabelTTF*>(node))
        if (std::string(label->getString()).find(part) != std::string::npos)
            return true;
    CCArray* children = node->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (nodeShowsText(static_cast<CCNode*>(children->objectAtIndex(i)), part))
            return true;
    return false;
}

} // namespace

class SkillBattleGLTest : public CombatGLTest {
protected:
    // The reset follows the write so that the next reader loads the stored value again instead of
    // keeping one loaded earlier.
    void setSkillConfirm(bool on) {
        CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsSkillConfirm", on);
        SettingsSettings::resetLoadedSettings();
    }
    // The card's skill charged, as after its period of rounds.
    void charge(DPlayerTroop* card) {
        // Both the counter and the ready flag are set, as a tap clears both again.
        card->turnCounter = card->turnPeriod;
        card->setSkillReady(true);
    }
};

// All three cards are thunder with attack 100, so each shows the combined factor. With a friend
// the larger factor counts, giving 100 x 2 = 200 rather than 100 x 1.5 x 2 = 300; a stranger's
// skill is left out, giving 150.
TEST_F(SkillBattleGLTest, LeaderAndFriendHelperRaiseTogetherByTheLargerValueAndOthersAddNothing) {
    for (int helperSide : {SoldierInfo::kFriendHelper, SoldierInfo::kStrangerHelper}) {
        battleAgainst({{enemyCard(1, 5000)}},
                      {teamFighter(card(3, 100, 10, 0, 1, 502), 0), // leader: thunder x1.5
                       teamFighter(card(3, 100, 10, 0, 1, 509), 1), // slot 1: not a leader skill
                       teamFighter(card(3, 100, 10, 0, 1, 507), 5, helperSide)}); // thunder x2
        const float expected = helperSide == SoldierInfo::kFriendHelper ? 200.f : 150.f;
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(troop(i)->attack, expected) << "side " << helperSide << ", troop " << i;
    }
}

TEST_F(SkillBattleGLTest, APerRoundHealLeaderHealsNothingAtSetUpThenEveryRoundSomebodyStrikes) {
    // The mission is built by hand because the HP has to be lowered before startBattle. At 100 HP
    // there is room for every heal, so the cap cannot hide one.
    MissionInfo* mission = missionFromReply(replyOfWaves({{enemyCard(1, 50000, 9)}}),
                                            {teamFighter(card(1, 100, 400, 0, 1, 705), 0)});
    mission->getPlayerMaster()->HP = 100;
    startBattle(mission);
    EXPECT_EQ(team()->hp, 100);
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    EXPECT_EQ(team()->hp, 100);
    for (int round = 1; round <= 2; ++round) {
        // A fire match makes the fire card strike, which is what gives it a round: 5 % of its
        // restore of 400 is 20, so the team goes to 120 and then 140.
        playMove({{kElementFire, 3}});
        ASSERT_TRUE(runUntilPlayerTurn());
        EXPECT_EQ(team()->hp, 100 + round * 20) << "5 % of 400 per round";
    }
    playMove({}); // nobody strikes: no round for the card
    ASSERT_TRUE(runUntilPlayerTurn());
    EXPECT_EQ(team()->hp, 140);
}

// Follows one tap all the way: touches go off, the effect lands on each enemy as a running skill,
// a record and an icon, touches come back, and the poison then bites at the end of the turn.
TEST_F(SkillBattleGLTest, ATapWithoutConfirmationPoisonsTheRowAndGivesControlBack) {
    setSkillConfirm(false);
    battleAgainst({{enemyCard(2, 1000, 9), enemyCard(3, 2000, 9)}},
                  {teamFighter(card(1, 100, 10, 100, 5, 0), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    DPlayerTroop* caster = troop(0);
    charge(caster);
    ASSERT_TRUE(caster->touchEnabled);
    ControlCounter control;
    caster->onClick();
    EXPECT_EQ(control.posts, 1) << "touches off during the effect";
    EXPECT_FALSE(caster->touchEnabled);
    advance(0.5);
    EXPECT_EQ(control.posts, 2) << "and on again while enemies live";
    EXPECT_TRUE(caster->touchEnabled);
    // The tap spends the charge: the counter, the card's round count and the ready flag all start
    // over.
    EXPECT_EQ(caster->turnCounter, 0);
    EXPECT_EQ(caster->soldier->getTotalRound(), 0);
    EXPECT_FALSE(caster->isSkillReady());
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(running(enemy(i)), 1u);
        EXPECT_EQ(enemy(i)->soldier->skillAttack.count("100"), 1u);
        EXPECT_EQ(enemy(i)->buffNode->getChildrenCount(), 1u);
    }
    // A turn in which nobody strikes still counts while the last enemy is poisoned.
    playMove({});
    ASSERT_TRUE(runUntilPlayerTurn());
    EXPECT_EQ(battle->infos.back().attackCount, 1);
    // The poison takes 2 % of each enemy's own HP: 20 of 1000 and 40 of 2000.
    EXPECT_EQ(enemy(0)->hp, 980);
    EXPECT_EQ(enemy(1)->hp, 1960);
    EXPECT_FALSE(DSkillHooks::current()->canUseActiveSkill(caster)) << "a poison is still running";
}

TEST_F(SkillBattleGLTest, TheConfirmationPromptShowsThePeriodAndTheSkillWaitsForOK) {
    setSkillConfirm(true);
    battleAgainst({{enemyCard(2, 1000, 9)}}, {teamFighter(card(1, 100, 10, 100, 5, 0), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    // Charging leaves no rounds to wait for, so the 5 looked for in the prompt has to come from
    // the card's period.
    charge(troop(0));
    troop(0)->onClick();
    DAlert* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(nodeShowsText(alert, "5")) << "the period, not the rounds left";
    // Waits as long as the skill is given after OK below, so a count of 0 here means it was held
    // back and not just still under way.
    advance(0.5);
    EXPECT_EQ(running(enemy(0)), 0u) << "nothing before OK";
    alert->onOk();
    advance(0.5);
    EXPECT_EQ(running(enemy(0)), 1u);
}

// One enemy per wave, weak enough for the skill alone to kill it, so the wave has to end from the
// tap with no move played.
TEST_F(SkillBattleGLTest, ASkillKillingTheLastEnemyGoesToTheNextWaveWithoutGivingControlBack) {
    setSkillConfirm(false);
    battleAgainst({{enemyCard(2, 500, 9)}, {enemyCard(2, 500, 9)}},
                  {teamFighter(card(1, 100, 10, 70, 1, 0), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    charge(troop(0));
    ControlCounter control;
    troop(0)->onClick();
    // No move is played in this test, so the flag of the present turn is cleared by hand before
    // the next turn is awaited.
    battle->waitingForMove = false;
    advance(0.5);
    // The single post is the one that took control away at the tap. Half a second in, the battle
    // is still on the first wave; the change comes during the longer wait that follows.
    EXPECT_EQ(control.posts, 1) << "control is not given back";
    EXPECT_EQ(battle->waves, 1);
    advance(1.5);
    EXPECT_EQ(battle->waves, 2);
    ASSERT_TRUE(runUntilPlayerTurn());
    EXPECT_TRUE(troop(0)->touchEnabled) << "the next turn gives touches back once";
}

TEST_F(SkillBattleGLTest, AFreezeTapStartsTheBoardsFreeMoveAndBlocksASecondUntilItsSecondTick) {
    setSkillConfirm(false);
    battleAgainst({{enemyCard(1, 50000, 9)}}, {teamFighter(card(1, 100, 10, 1101, 1, 0), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    charge(troop(0));
    troop(0)->onClick();
    advance(0.5);
    EXPECT_TRUE(DItemLogicManager::sharedManager()->isFreeMove());
    // Charged once more so that a missing charge cannot be the reason for the refusal; the running
    // freeze is.
    charge(troop(0));
    EXPECT_FALSE(troop(0)->canActivateSkill());
}

// One card brings both skills: 200 is tapped and puts a timed reduction on the team, while 800 is
// the leader's passive revive and waits for a killing blow.
TEST_F(SkillBattleGLTest, ATimedReductionOnTheTeamEndsAndAReviveSavesOnce) {
    setSkillConfirm(false);
    battleAgainst({{enemyCard(1, 50000, 9)}}, {teamFighter(card(1, 100, 10, 200, 1, 800), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    charge(troop(0));
    troop(0)->onClick();
    advance(0.5);
    EXPECT_EQ(team()->getDamageReduction(1), 50);
    // Three rounds outlast the reduction. Its value, its record and its icon must all be gone
    // afterwards, since each is kept in a different place.
    for (int round = 0; round < 3; ++round) {
        playMove({{kElementFire, 3}});
        ASSERT_TRUE(runUntilPlayerTurn());
    }
    EXPECT_EQ(team()->getDamageReduction(1), 0) << "the ending reduction does not bring itself back";
    EXPECT_EQ(team()->getPlayerMaster()->skillAttack.count("200"), 0u);
    EXPECT_EQ(team()->buffNode->getChildrenCount(), 0u);

    // The revive leader skill was added at full HP: the killing blow leaves 1 HP, once.
    team()->takeDamage(DDamage::create(100000, enemy(0), 0));
    EXPECT_EQ(team()->hp, 1);
    // The same blow again finds the revive used up and takes the last HP.
    team()->takeDamage(DDamage::create(100000, enemy(0), 0));
    EXPECT_EQ(team()->hp, 0);
}

// A record holds the owner's round count when the skill was added, so the elapsed rounds are the
// present count minus that value. For the team, skill 200 has run 5 - 4 = 1 round and 1101 has run
// 5 - 0 = 5; for the first enemy, 401 has run 6 - 5 = 1 and 100 has run 6 - 0 = 6. A skill whose
// time is over must come back without effect, icon or record.
TEST_F(SkillBattleGLTest, AResumedBattleGetsItsRunningSkillsBackWithTheElapsedRoundsTakenOff) {
    std::vector<SoldierInfo*> fighters = {teamFighter(card(1, 100, 10, 0, 1, 0), 0)};
    fighters[0]->setTotalRound(5);
    fighters[0]->skillAttack = {{"601", 2}}; // second hit, for good
    MissionInfo* mission = missionFromReply(
        replyOfWaves({{enemyCard(1, 3000, 9), enemyCard(2, 3000, 9)}, {enemyCard(1, 100)}}), fighters);
    PlayerMaster* master = mission->getPlayerMaster();
    master->totalRound = 5;
    master->skillAttack = {{"200", 4}, {"1101", 0}}; // a reduction one round in; a freeze long over
    // The enemies' records go into the soldiers of the first wave before startBattle, so that the
    // battle is built from them.
    CCArray* enemies = static_cast<RoundInfo*>(mission->getRounds()->objectAtIndex(0))->getSoldiers();
    auto* first = static_cast<SoldierInfo*>(enemies->objectAtIndex(0));
    first->setTotalRound(6);
    first->skillAttack = {{"401", 5}, {"100", 0}}; // lowered defence one round in; a poison run out
    std::vector<float> freezes;
    // Installed before the start, so that a freeze wrongly begun by the resume itself would be
    // caught.
    setFreezeHandler([&](float seconds, CCNode*) { freezes.push_back(seconds); });

    startBattle(mission);
    EXPECT_EQ(troop(0)->multiHit, 200);
    EXPECT_EQ(team()->getDamageReduction(3), 50) << "in force at once";
    EXPECT_EQ(team()->buffNode->getChildrenCount(), 1u);
    ASSERT_EQ(running(team()), 1u) << "the freeze ran out";
    // None left does not mean ended: the reduction is still in force above and goes with the next
    // round played, as checked further down.
    EXPECT_EQ(runningSkill(team(), 0)->getRemainingRounds(), 0) << "activation and the team's extra tick";
    EXPECT_TRUE(freezes.empty());
    EXPECT_EQ(master->skillAttack.count("1101"), 0u);

    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    ASSERT_EQ(running(enemy(0)), 1u);
    EXPECT_EQ(runningSkill(enemy(0), 0)->getSkillId(), 401);
    EXPECT_EQ(runningSkill(enemy(0), 0)->getRemainingRounds(), 3);
    // The lowered defence acts on the whole row through one factor, although only the first enemy
    // carries the skill.
    EXPECT_FLOAT_EQ(row()->defenceFactor, 0.25f);
    EXPECT_EQ(enemy(0)->buffNode->getChildrenCount(), 1u) << "no icon for the run-out poison";
    EXPECT_EQ(running(enemy(1)), 0u);

    // One more round ends the reduction, and with it goes the last of the team's records.
    playMove({{kElementFire, 3}});
    ASSERT_TRUE(runUntilPlayerTurn());
    EXPECT_EQ(team()->getDamageReduction(3), 0);
    EXPECT_TRUE(master->skillAttack.empty());

    // A wave change forgets the team's records, not the cards'.
    master->skillAttack["213"] = master->totalRound;
    // Called on the mission directly, so the forgetting is tested without playing the wave out.
    // The card's 601 has no end and must survive the change.
    mission->nextRound();
    EXPECT_TRUE(master->skillAttack.empty());
    EXPECT_EQ(fighters[0]->skillAttack.count("601"), 1u);
}

TEST_F(SkillBattleGLTest, TheTeamRecordsARunningSkillWithoutAWordAtInfoLevel) {
    battleAgainst({{enemyCard(2, 3000, 9)}}, {teamFighter(card(1, 100, 10, 0, 1, 0), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    // Capturing starts only now, so that the messages of setting up the battle do not count.
    LogCapture log;
    team()->addSkillEffect(213);
    team()->addSkillEffect(213); // kept already: the first record stays
    for (const CCLogRecord& record : log.records())
        EXPECT_EQ(record.level, CCLogLevel::Debug) << record.message;
}

TEST_F(SkillBattleGLTest, BuffIconsOverTheTeamAndAnEnemy) {
    battleAgainst({{enemyCard(2, 3000, 9)}}, {teamFighter(card(1, 100, 10, 0, 1, 0), 0)});
    battle->start();
    ASSERT_TRUE(runUntilPlayerTurn());
    team()->addSkillEffect(213);
    enemy(0)->addSkillEffect(100);
    enemy(0)->addSkillEffect(300);
    enemy(0)->addSkillEffect(400);
    // The icons are drawn in the state they have reached after this time, so changing the wait,
    // the skills or the cards calls for a new golden picture.
    advance(0.7);
    CCFramePixels frame = drawFrame();
    EXPECT_TRUE(golden::matches(frame, "battle/skill_buff_icons"));
}

} // namespace battletest

namespace battletest {

// One whole battle from a seed: leader skills, a scripted list of moves and a
// skill tap; what it ends with.
struct BattleOutcome {
    float teamHP = 0;
    // The HP of the enemies in the row at the end, in row order; empty when the row has no
    // children.
    std::vector<float> enemyHP;
    int turns = 0;
    int waves = 0;
    // Compares member by member, the floats exactly, so the smallest drift between two runs counts
    // as a difference.
    bool operator==(const BattleOutcome&) const = default;
};

class SkillReplayGLTest : public SkillBattleGLTest {
protected:
    // Plays up to twelve turns or until no further player turn comes. It sets up everything
    // itself, so it can be called repeatedly within one test.
    BattleOutcome play(uint64_t seed) {
        // A fresh combat step for the new battle layer.
        DCombatManager::purge();
        // Seeded before battleAgainst, so that random draws made while the battle is built also
        // come from the seed.
        GameRandom::shared()->seed(seed);
        setSkillConfirm(false);
        battleAgainst({{enemyCard(2, 900, 2), enemyCard(3, 700, 3)}, {enemyCard(4, 2500, 2)}},
                      {teamFighter(card(1, 120, 30, 100, 2, 502), 0), // poison; thunder raise
                       teamFighter(card(3, 90, 30, 601, 3, 0), 1),    // second hit
                       teamFighter(card(3, 80, 30, 0, 1, 705), 5, SoldierInfo::kFriendHelper)});
        battle->start();
        // The list mixes single and double matches, a recover match and an empty move, and starts
        // over when used up: turn 6 plays the first entry again.
        const std::vector<std::vector<Group>> moves = {
            {{kElementFire, 3}},
            {{kElementThunder, 4}, {kElementFire, 3}},
            {{kElementThunder, 5}},
            {},
            {{kElementFire, 4}, {kElementThunder, 3}, {kElementRecover, 3}},
            {{kElementThunder, 3}},
        };
        BattleOutcome outcome;
        // The battle is run forward before the count is tested, so the twelfth move is also played
        // out before the loop ends.
        for (size_t turn = 0; runUntilPlayerTurn() && turn < 12; ++turn) {
            // The tap depends on the battle's own state, so a drift there also changes which turns
            // have one. The wait lets the effect finish before the move.
            if (troop(0)->canActivateSkill()) {
                troop(0)->onClick();
                advance(0.5);
            }
            playMove(moves[turn % moves.size()]);
        }
        runUntilPlayerTurn();
        outcome.teamHP = team()->hp;
        for (unsigned i = 0; row()->getChildren() && i < row()->getChildren()->count(); ++i)
            outcome.enemyHP.push_back(enemy(i)->hp);
        outcome.turns = battle->playerTurns;
        outcome.waves = battle->waves;
        return outcome;
    }
};

TEST_F(SkillReplayGLTest, ABattleWithLeaderSkillsAndATapReplaysIdentically) {
    // Both runs share one process, so equality also shows that the first battle leaves nothing
    // behind that changes the second.
    const BattleOutcome first = play(4242);
    const BattleOutcome second = play(4242);
    EXPECT_EQ(first, second);
    // Two battles that broke off at once would be equal too; this makes sure several turns were
    // really played.
    EXPECT_GT(first.turns, 3);
}

} // namespace battletest
