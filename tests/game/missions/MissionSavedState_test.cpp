/*
 * Checks what of a running battle survives in the user settings and what a later start makes of
 * it. missionMidBattle() builds a battle in its second round; the tests save it through
 * MissionManager, in some cases overwrite one key with a damaged text, and then load or resume it.
 * A battle that cannot be played is cleared together with its board, while a paid run may be kept
 * as a begin to ask for again. The settings store and the manager's current mission are shared
 * state, so loops reset what one case would pass on to the next. The result of a finished mission
 * gets the same round trip.
 */
#include "game/battle/SavedBattle.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "tests/missions/support/MissionFixtures.h"
#include "tests/support/LogCapture.h"

using namespace missiontest;

namespace {

// These four keys hold texts. The round index is kept apart as an integer, so
// expectMissionKeysCleared() checks it on its own.
const char* const kMissionKeys[] = {"kDefaultCurMissionJsonInfo", "kDefaultCurMissionPlayerSoldier",
                                    "kDefaultCurMissionPlayerMaster", "kkDefaultMissionInfoRoundsInfoJson"};

// The shared object is fetched anew at each call, because tests purge it and a kept pointer would
// then be stale.
CCUserSettings* store() {
    return CCUserSettings::sharedUserSettings();
}

// A task of the fixture's volcano series in its second round: rounds from
// task/begin, two own cards and a friend's helper, a series rule.
MissionInfo* missionMidBattle() {
    JSONNode bag = JSONNode::array();
    // The own cards stand in slots 0 and 3 and the helper below takes slot 2, so a saved team has
    // to keep its slot numbers and not just its order.
    bag.push_back(parse(cardText(21, 5, 1, 900, R"(,"teamIdx":0)")));
    bag.push_back(parse(cardText(22, 6, 2, 100, R"(,"teamIdx":3)")));
    Cardmanager::sharedCardmanager()->setCards(bag);

    JSONNode tasks = fixtureReply("task/all").find("retData").find("lst").at(0).at(1).find("tsks");
    // This entry is the task with codenum 10003, which plays three rounds; the error texts and
    // task numbers expected further down rest on both values.
    MissionInfo* mission = MissionInfo::createWithJson(tasks.at(3));
    mission->setRule(parse(R"({"desc":"经验1.5倍","expMul":1.5,"coinMul":2})"));
    mission->setSeriesKind(1);
    mission->helperUid = "20002";
    mission->createPlayerSoldiers();
    SoldierInfo* helper = SoldierInfo::createForEnemy(parse("{\"card\":[" + enemyText(9) + "]}"), 0, 2);
    helper->setIndex(2);
    // The helper is added after createPlayerSoldiers() has made the list and before the player
    // side is built from it, so the side is made from all three fighters.
    mission->getPlayerSoldiers()->addObject(helper);
    mission->setPlayerMaster(PlayerMaster::createWithTeam(mission->getPlayerSoldiers()));
    // Hit points below the full value, like the boss's 1234 further down, show that current values
    // are saved and not worked out again from the cards.
    mission->getPlayerMaster()->HP -= 120;
    mission->getPlayerMaster()->skillAttack["盾"] = 1;

    CCArray* rounds = roundsOf(fixtureReply("task/begin").find("retData").find("lst"));
    mission->setRounds(rounds);
    SoldierInfo* boss = static_cast<SoldierInfo*>(
        static_cast<RoundInfo*>(rounds->objectAtIndex(1))->getSoldiers()->objectAtIndex(0));
    boss->curHP = 1234;
    boss->setTotalRound(4);
    for (const char* skill : {"burn", "freeze", "毒"})
        boss->addSkillAttack(skill);
    // One defeated enemy in the first round gives the mission something earned: 3 experience, or 3
    // x 1.5 = 4.5, cut to 4, while the rule is set.
    static_cast<SoldierInfo*>(
        static_cast<RoundInfo*>(rounds->objectAtIndex(0))->getSoldiers()->objectAtIndex(1))
        ->curHP = 0;
    // Moves roundIndex from 0 to 1, so the saved battle stands in the boss's round.
    mission->nextRound();
    return mission;
}

// Writes the saved form of every round into one array. Two missions can then be compared as text,
// and a test can cut or change rounds before storing them under the rounds key again.
std::string roundsText(MissionInfo* mission) {
    JSONNode list = JSONNode::array();
    for (CCObject* round : *mission->getRounds())
        list.push_back(static_cast<RoundInfo*>(round)->toSavedJson());
    return list.write();
}

// The defaults differ from the cleared values on purpose: a missing key would give "unset" or 0
// and fail. Clearing therefore has to store an empty text and -1, not just remove the entries.
void expectMissionKeysCleared() {
    for (const char* key : kMissionKeys)
        EXPECT_EQ(store()->getStringForKey(key, "unset"), "") << key;
    EXPECT_EQ(store()->getIntegerForKey("kDefaultCurMissionRoundIndex", 0), -1);
}

class MissionSavedStateTest : public MissionTest {};

TEST_F(MissionSavedStateTest, SavedMissionReadsBackEqualWithoutItsRule) {
    MissionInfo* saved = missionMidBattle();
    // saveMissionProgress() takes no mission and saves the manager's current one, so that has to
    // be set first.
    MissionManager::sharedManager()->setCurrentMission(saved);
    MissionManager::sharedManager()->saveMissionProgress();
    // Dropping the shared settings object makes the load below read what was stored instead of
    // values still held in memory.
    CCUserSettings::purgeSharedUserSettings();

    MissionInfo* loaded = MissionManager::loadCurrentMission();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->record.write(), saved->record.write());
    EXPECT_EQ(loaded->getName(), "炎之祭坛");
    EXPECT_EQ(loaded->roundIndex, 1);
    // Comparing the written JSON covers every member that the saved form contains, but says
    // nothing of members it leaves out; those are checked one by one further down.
    EXPECT_EQ(loaded->playerSoldiersToJson().write(), saved->playerSoldiersToJson().write());
    EXPECT_EQ(loaded->getPlayerMaster()->toSavedJson().write(),
              saved->getPlayerMaster()->toSavedJson().write());
    EXPECT_EQ(roundsText(loaded), roundsText(saved));
    EXPECT_EQ(static_cast<RoundInfo*>(loaded->getRounds()->objectAtIndex(0))->getRecover(), 11);
    SoldierInfo* boss = static_cast<SoldierInfo*>(
        static_cast<RoundInfo*>(loaded->getRounds()->objectAtIndex(1))->getSoldiers()->objectAtIndex(0));
    EXPECT_EQ(boss->skillAttack.size(), 3u);
    EXPECT_EQ(boss->getCurHP(), 1234);
    // Fighters read their own saved card records from now on.
    EXPECT_EQ(static_cast<SoldierInfo*>(loaded->getPlayerSoldiers()->objectAtIndex(0))->getCardIndex(),
              nullptr);

    // What the saved mission does not keep.
    EXPECT_FALSE(loaded->hasRule());
    // A loaded mission counts with multipliers of 1 until a rule is set again, so its earnings are
    // lower than before the save: 3 experience here against 4.
    for (float multiplier :
         {loaded->expMul, loaded->coinMul, loaded->goldMul, loaded->braveMul, loaded->rateMul})
        EXPECT_FLOAT_EQ(multiplier, 1.0f);
    EXPECT_EQ(loaded->getSeriesKind(), 0);
    EXPECT_EQ(loaded->helperUid, "");
    EXPECT_EQ(loaded->getEarnedExp(), 3); // saved.getEarnedExp() is 4 with its rule

    // The file holds Chinese names as escapes: pure ASCII.
    CCUserSettings::waitForWrites();
    const std::string file = testfiles::readFile(folders.documents("UserDefault.xml"));
    EXPECT_NE(file.find("\\u708E\\u4E4B\\u796D\\u575B"), std::string::npos);
    // The bytes must be unsigned: with a signed char, values from 0x80 up would be negative and
    // pass the comparison.
    for (unsigned char byte : file)
        ASSERT_LT(byte, 0x80) << "non-ASCII byte in the settings file";
}

TEST_F(MissionSavedStateTest, ResumeNeedsAsManyRoundsAsTheRoundIndex) {
    // Index 2 is the last of the three rounds and index 3 stands just past the end, which is still
    // accepted. Index 4 would need a round more than the mission has.
    const struct {
        int roundIndex;
        bool resumed;
    } cases[] = {{2, true}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        MissionManager* manager = MissionManager::sharedManager();
        // A failed resume returns the current mission, so without this reset the case of index 4
        // would get back the mission resumed for index 3 and seem to succeed.
        manager->setCurrentMission(nullptr);
        MissionInfo* mission = missionMidBattle(); // the fixture's 3 rounds
        mission->roundIndex = c.roundIndex;
        MissionManager::saveCurrentMission(mission);

        MissionInfo* resumed = manager->resumeSavedMission();
        EXPECT_EQ(resumed != nullptr, c.resumed) << "round index " << c.roundIndex;
        if (resumed) {
            EXPECT_EQ(resumed->roundIndex, c.roundIndex);
            // Resumed at its end, the mission has no current round left to fight.
            EXPECT_EQ(resumed->getCurrentRound() != nullptr, c.roundIndex < 3);
        }
        // A mission not resumed keeps its keys.
        EXPECT_NE(store()->getStringForKey("kDefaultCurMissionJsonInfo"), "");
    }
    // A failed resume hands back the mission that was current.
    MissionInfo* earlier = MissionInfo::createWithJson(parse(R"({"codenum":1})"));
    // The settings still hold the loop's last case, index 4 with three rounds, so this resume
    // fails and falls back to the mission set here.
    MissionManager::sharedManager()->setCurrentMission(earlier);
    EXPECT_EQ(MissionManager::sharedManager()->resumeSavedMission(), earlier);
}

TEST_F(MissionSavedStateTest, ClearAndEndLeaveNothingToResume) {
    MissionManager* manager = MissionManager::sharedManager();
    MissionManager::saveCurrentMission(missionMidBattle());
    MissionManager::clearSavedMission();
    expectMissionKeysCleared();
    EXPECT_EQ(MissionManager::loadCurrentMission(), nullptr);

    // Ending does two things: it clears the saved keys and lets go of the current mission. The
    // resume that follows finds neither a battle to load nor a mission to fall back on, and so
    // returns null.
    manager->setCurrentMission(missionMidBattle());
    manager->saveMissionProgress();
    manager->endCurrentMission();
    expectMissionKeysCleared();
    EXPECT_EQ(manager->getCurrentMission(), nullptr);
    EXPECT_EQ(manager->resumeSavedMission(), nullptr);
}

// A saved battle that cannot be played (a text that does not parse, or one
// without what a battle needs) is dropped whole with one error line: every
// mission key, and the battle state with its board, so a start shows the
// menus rather than a battle won without a fight.
TEST_F(MissionSavedStateTest, ASavedBattleThatCannotBePlayedIsDroppedWithOneErrorLine) {
    // The copy keeps the erase away from the mission's own record. Without "ports" the task counts
    // as playing 0 rounds, which the three saved rounds do not match.
    JSONNode withoutPorts = missionMidBattle()->record.duplicate();
    withoutPorts.erase("ports");
    // Two rounds still include the current one, index 1, so it is the comparison with the task's
    // three rounds that must catch the loss.
    const std::string twoRounds = [] {
        const JSONNode rounds = parse(roundsText(missionMidBattle()));
        JSONNode kept = JSONNode::array();
        kept.push_back(rounds.at(0));
        kept.push_back(rounds.at(1));
        return kept.write();
    }();
    // The emptied round is the one the saved index 1 points at. The error line counts rounds from
    // one, hence "round 2" for at(1).
    const std::string emptySecondRound = [] {
        JSONNode rounds = parse(roundsText(missionMidBattle()));
        rounds.at(1).replace("kkDefaultRoundInfoNpcSoldiers", JSONNode::array());
        return rounds.write();
    }();
    // Each case damages one key and leaves the others as saved, so the expected reason can come
    // from that key alone. An empty text is reported differently by key: the rounds do not parse,
    // while the team counts as missing.
    const struct {
        const char* key;
        std::string text;
        const char* why;
    } cases[] = {
        {"kDefaultCurMissionJsonInfo", "{\"name\":\"炎", "kDefaultCurMissionJsonInfo does not parse"},
        {"kDefaultCurMissionPlayerSoldier",
         "[{\"kkDefaultSoldierInfoCurHP\":", "kDefaultCurMissionPlayerSoldier does not parse"},
        {"kDefaultCurMissionPlayerMaster", "{x}", "kDefaultCurMissionPlayerMaster does not parse"},
        {"kkDefaultMissionInfoRoundsInfoJson", "not json",
         "kkDefaultMissionInfoRoundsInfoJson does not parse"},
        // A mission without its rounds.
        {"kkDefaultMissionInfoRoundsInfoJson", "", "kkDefaultMissionInfoRoundsInfoJson does not parse"},
        // Texts that parse to what no battle can be played from.
        {"kDefaultCurMissionJsonInfo", R"({"zz":0})", "it names no task"},
        {"kDefaultCurMissionJsonInfo", withoutPorts.write(), "it holds 3 of the 0 rounds its task plays"},
        {"kkDefaultMissionInfoRoundsInfoJson", "[]", "it holds 0 of the 3 rounds its task plays"},
        {"kkDefaultMissionInfoRoundsInfoJson", twoRounds, "it holds 2 of the 3 rounds its task plays"},
        {"kkDefaultMissionInfoRoundsInfoJson", emptySecondRound, "its round 2 holds no enemy"},
        {"kDefaultCurMissionPlayerSoldier", "", "it holds no team"},
        {"kDefaultCurMissionPlayerSoldier", "[]", "it holds no team"},
        {"kDefaultCurMissionPlayerMaster", "{}", "it holds no player side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        // Saving has to come before the damaged text is stored, because it writes all the mission
        // keys and would overwrite it.
        MissionManager::saveCurrentMission(missionMidBattle());
        // A fighting state and a board are stored as well, so that the checks below can see them
        // go together with the mission.
        SavedBattle::setSavedState(SavedBattle::kStateFighting);
        SavedBattle::saveBoardLayout(std::string(30, '1'));
        store()->setStringForKey(c.key, c.text);
        // The capture starts after the set-up, so the single error line it must count comes from
        // the resume.
        LogCapture log;
        EXPECT_EQ(MissionManager::sharedManager()->resumeSavedMission(), nullptr);
        expectMissionKeysCleared();
        EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateNone);
        EXPECT_EQ(SavedBattle::getSavedLayout(), "");
        EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, c.why), 1u) << log.text();
        // Dropping a battle that still names its task leaves a begin to be asked for again; it is
        // removed so that it does not reach the next case.
        MissionManager::clearBeginSent();
    }
    // A round index below zero cannot be played either.
    MissionManager::saveCurrentMission(missionMidBattle());
    // All texts are intact here, and the negative index alone clears everything. An index past the
    // rounds, as in the resume test above, leaves the keys in place instead.
    store()->setIntegerForKey("kDefaultCurMissionRoundIndex", -3);
    EXPECT_EQ(MissionManager::sharedManager()->resumeSavedMission(), nullptr);
    expectMissionKeysCleared();

    // Mistyped members inside texts that parse give defaults, not a clear.
    MissionManager::saveCurrentMission(missionMidBattle());
    // The first entry has members of the wrong kind and the second is no object at all. Both still
    // become fighters, which gives a count of 2 and 0 hit points for the first.
    store()->setStringForKey(
        "kDefaultCurMissionPlayerSoldier",
        R"([{"kkDefaultSoldierInfoCurHP":"lots","kkDefaultSoldierInfoSkillAttack":[1]},7])");
    MissionInfo* loaded = MissionManager::loadCurrentMission();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getPlayerSoldiers()->count(), 2u);
    EXPECT_EQ(static_cast<SoldierInfo*>(loaded->getPlayerSoldiers()->objectAtIndex(0))->getCurHP(), 0);
}

// The run a dropped battle stood for was paid at the server: when what is
// left of it names its task, that run is kept to be asked for again at this
// start, as a begin whose reply was lost, with the team saved or else the
// player's team now; never for the tutorial's battle, nor over a later begin.
TEST_F(MissionSavedStateTest, APaidBattleDroppedIsAskedOfTheServerAgainWhenItNamesItsTask) {
    // With the rounds lost, the saved team of three is kept. With the team lost, the player's two
    // cards stand in and the helper is gone, hence 2. In the last case the waiting begin of task
    // 10002 stays, with its one soldier. Where askedFor is 0 no begin may exist, and team is not
    // checked.
    const struct {
        const char* what;
        const char* key;
        const char* text;
        int tutorialStep;
        bool beginWaiting; // of another task, before
        int askedFor;      // the task asked for again, 0: none
        size_t team;
    } cases[] = {
        {"rounds lost", "kkDefaultMissionInfoRoundsInfoJson", "[]", Novice::kFinishedMainStep, false, 10003,
         3},
        {"team lost", "kDefaultCurMissionPlayerSoldier", "[]", Novice::kFinishedMainStep, false, 10003, 2},
        {"no task named", "kDefaultCurMissionJsonInfo", R"({"zz":0})", Novice::kFinishedMainStep, false, 0,
         0},
        {"a text that does not parse", "kDefaultCurMissionJsonInfo", "{\"codenum\":1000",
         Novice::kFinishedMainStep, false, 0, 0},
        {"in the tutorial", "kkDefaultMissionInfoRoundsInfoJson", "[]", 3, false, 0, 0},
        {"a later begin waiting", "kkDefaultMissionInfoRoundsInfoJson", "[]", Novice::kFinishedMainStep, true,
         10002, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MissionInfo* battle = missionMidBattle();
        // The numbers expected in the table rest on this, so the test stops here if the fixture's
        // task is another one.
        ASSERT_EQ(battle->getCodenum(), 10003);
        MissionManager::saveCurrentMission(battle);
        store()->setStringForKey(c.key, c.text);
        // The waiting begin has to be stored before the load, since the load decides whether it
        // may keep a begin for the dropped battle.
        if (c.beginWaiting)
            store()->setStringForKey(
                "kDefaultTaskBeginSent",
                R"({"mission":{"codenum":10002,"type":1},"helperid":"","soldiers":[{"kkDefaultSoldierInfoIndex":0}]})");
        playerAtTutorialStep(c.tutorialStep);

        // Loading alone drops the battle and keeps the run; no resume is needed for either.
        EXPECT_EQ(MissionManager::loadCurrentMission(), nullptr);
        expectMissionKeysCleared();
        EXPECT_EQ(MissionManager::hasBeginSent(), c.askedFor != 0);
        if (c.askedFor) {
            JSONNode begin = parse(store()->getStringForKey("kDefaultTaskBeginSent", ""));
            // The task number tells the dropped battle's begin, 10003, from the one that was
            // already waiting, 10002.
            EXPECT_EQ(begin.find("mission").find("codenum").asInt(), c.askedFor);
            EXPECT_EQ(begin.find("soldiers").size(), c.team);
        }
        // Without this, a begin kept for one case would still be there in a later case that
        // expects none.
        MissionManager::clearBeginSent();
    }
}

TEST_F(MissionSavedStateTest, ResultKeysKeepTheResultAndTheRecordsAroundIt) {
    JSONNode before = parse(R"({"UID":"10001","userInfo_Lv":5,"userInfo_Nick":"勇者"})");
    // saveResult() is given the result alone and stores the current user info beside it as the
    // "before" record, so this has to be set first.
    TelCom::shared()->setUserInfo(before);
    JSONNode reply = fixtureReply("task/portend").find("retData");
    MissionResultInfo* result = MissionResultInfo::create(reply.find("return"));
    MissionManager::saveResult(result);
    CCUserSettings::purgeSharedUserSettings();

    EXPECT_TRUE(MissionManager::hasSavedResult());
    EXPECT_EQ(MissionManager::loadUserInfoBefore().write(), before.write());
    MissionResultInfo* loaded = MissionManager::loadSavedResult();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getResult().write(), reply.find("return").write());
    EXPECT_TRUE(loaded->getUserData().isNull()); // no "after" record yet
    EXPECT_TRUE(loaded->getHasLevelUp().isNull());
    EXPECT_TRUE(loaded->getCards().empty());

    JSONNode after = parse(R"({"UID":"10001","userInfo_Lv":6})");
    // The "after" record is stored on its own and joined to the result at the next
    // loadSavedResult(), so it can arrive later than the result itself.
    MissionManager::saveUserInfoAfter(after);
    EXPECT_EQ(MissionManager::loadSavedResult()->getUserData().write(), after.write());

    // Clearing takes both user records along with the result, so none of them can be read together
    // with a later mission's result.
    MissionManager::clearResult();
    EXPECT_FALSE(MissionManager::hasSavedResult());
    EXPECT_EQ(MissionManager::loadSavedResult(), nullptr);
    EXPECT_TRUE(MissionManager::loadUserInfoBefore().isNull());
    EXPECT_TRUE(MissionManager::loadUserInfoAfter().isNull());

    // An empty object or a broken text is no saved result.
    for (const char* text : {"{}", "[]", "{\"tasks\":[", "null"}) {
        // The result was cleared above, so this text alone decides. "[]" and "null" are valid JSON
        // and are refused all the same, and both functions have to agree on each text.
        store()->setStringForKey("kMissionResultInfoKey", text);
        EXPECT_FALSE(MissionManager::hasSavedResult()) << text;
        EXPECT_EQ(MissionManager::loadSavedResult(), nullptr) << text;
    }
}

} // namespace
