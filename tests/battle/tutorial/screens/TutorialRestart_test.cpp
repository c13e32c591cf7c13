// The game closed and started again in the middle of the tutorial: the world
// reset as at exit, then the start screen's login against the same server
// database, with the same documents folder. A result screen interrupted that
// way comes back with the tutorial's counters kept on the device, and the
// player goes on from there; a tutorial battle interrupted that way is not
// resumed, the lesson starts over.
#include <string>

#include "game/battle/SavedBattle.h"
#include "app/shell/UpdateSourceLayer.h"
#include "battle/Dragon.h"
#include "cards/Carddetialinfo.h"
#include "common/popups/DAlert.h"
#include "common/widgets/CCButton.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "missions/result/TaskCompletedView.h"
#include "net/records/PlayerRecord.h"
#include "tests/battle/tutorial/screens/TutorialScreenFixture.h"

namespace {

using tutorialscreen::TutorialScreenTest;

class TutorialRestartTest : public TutorialScreenTest {
protected:
    static constexpr const char* kBoard = "012340123401234012340123401234";

    // A player on the server at missionIdx, logged in with the task list; the
    // task begun with the server and made the saved mission. won: every enemy
    // down and the battle state "cleared", as the battle's clear leaves it;
    // otherwise the battle state "in progress" at its first round.
    MissionInfo* beginTask(int missionIdx, int codenum, bool won) {
        logInAt(missionIdx);
        // The tutorial's earlier tasks done, as its earlier lessons leave them.
        for (int done = MissionManager::kTutorialTaskCodenum; done < codenum && codenum < 200; ++done)
            sql("INSERT INTO task_progress (player_id, codenum, done) SELECT id, " + std::to_string(done) +
                ", 2 FROM players");
        MissionInfo* mission = nullptr;
        JSONNode groups = MissionManager::sharedManager()->getTaskList();
        for (size_t g = 0; g < groups.size() && !mission; ++g)
            for (size_t s = 0; s < groups.at(g).size() && !mission; ++s) {
                JSONNode tasks = groups.at(g).at(s).find("tsks");
                for (size_t t = 0; t < tasks.size() && !mission; ++t)
                    if (tasks.at(t).find("codenum").asInt() == codenum)
                        mission = MissionInfo::createWithJson(tasks.at(t));
            }
        EXPECT_NE(mission, nullptr) << "task " << codenum << " is not in the list";
        if (!mission)
            return nullptr;
        mission->createPlayerSoldiers();
        MissionManager::sharedManager()->beginTask(mission, nullptr);
        EXPECT_TRUE(waitForReplies());
        EXPECT_NE(mission->getRounds(), nullptr) << "task/begin gave no rounds";
        if (!mission->getRounds())
            return nullptr;
        if (won) {
            for (CCObject* round : *mission->getRounds())
                for (CCObject* soldier : *static_cast<RoundInfo*>(round)->getSoldiers())
                    static_cast<SoldierInfo*>(soldier)->curHP = 0;
            mission->roundIndex = static_cast<int>(mission->getRounds()->count());
        }
        // The player's side, as the battle is given it once begun.
        mission->setPlayerMaster(PlayerMaster::createWithTeam(mission->getPlayerSoldiers()));
        MissionManager::saveCurrentMission(mission);
        SavedBattle::setSavedState(won ? 1 : 3);
        if (!won) {
            // The board of the battle in progress, as every turn saves it.
            CCUserSettings* settings = CCUserSettings::sharedUserSettings();
            settings->setStringForKey(SavedBattle::kLayoutKey, kBoard);
            settings->flush();
        }
        return mission;
    }

    // The game ends and starts again: the start screen, its tap and login,
    // the task list, then the fade into the game's first scene.
    void restartAndLogIn() {
        relaunch();
        installTutorialScreens();
        recordBattlesInsteadOfPlaying();
        show(UpdateSourceLayer::scene(0));
        auto* start = dynamic_cast<UpdateSourceLayer*>(
            static_cast<CCNode*>(runningScene()->getChildren()->objectAtIndex(0)));
        ASSERT_NE(start, nullptr);
        for (int i = 0; i < 600 && !start->getStartItem(); ++i) {
            ASSERT_TRUE(waitForReplies());
            advance(kFrameSeconds);
        }
        ASSERT_NE(start->getStartItem(), nullptr) << "no tap-to-start button";
        ASSERT_TRUE(waitForReplies());
        advance(0.5);
        tap(start->getStartItem());
        ASSERT_TRUE(waitForReplies());
        ASSERT_NE(TelCom::shared()->getSessionStart(), 0) << "the game was not entered";
        advance(1.0); // the fade into the first scene
    }
};

struct ResultRestart {
    const char* name;
    int missionIdx; // the player's step on the server before the battle
    int codenum;
    int singleStepAtClear;              // where the battle left the tutorial; -1: no backup on the device
    bool restartBeforeReply;            // the game ends before task/portend was answered
    int mainStepAfter, singleStepAfter; // once the result screen has gone
    long long serverStepAfter;
};

void PrintTo(const ResultRestart& c, std::ostream* out) {
    *out << c.name;
}

class TutorialResultRestartTest : public TutorialRestartTest,
                                  public ::testing::WithParamInterface<ResultRestart> {};

TEST_P(TutorialResultRestartTest, TheResultComesBackWithTheCountersAndThePlayerGoesOn) {
    const ResultRestart& c = GetParam();
    ASSERT_NE(beginTask(c.missionIdx, c.codenum, true), nullptr);
    Novice* novice = Novice::sharedNovice();
    const int mainStep = novice->getMainStep();
    if (c.singleStepAtClear >= 0) {
        // As the battle's clear and its leaving leave the tutorial: the
        // counters kept, the lesson reached told to the server.
        novice->setSingleStep(c.singleStepAtClear);
        novice->saveLocal();
        novice->reportProgress();
    }
    show(GameScene::scene());
    advance(0.5);
    ASSERT_NE(resultView(), nullptr);
    if (!c.restartBeforeReply) {
        advance(0.7);
        ASSERT_TRUE(waitForReplies());
        ASSERT_NE(resultView()->getResult(), nullptr);
        advance(1.2);
        tap(CCPoint(kWidthPoints / 2.f, 60));
    }

    // What the device keeps when the game ends: the lesson of the battle,
    // where the server has already gone on.
    CCUserSettings* kept = CCUserSettings::sharedUserSettings();
    const int keptMain = kept->getIntegerForKey(kNoviceSaveLocalMainStep, -1);
    const int keptSingle = kept->getIntegerForKey(kNoviceSaveLocalSingleStep, -1);
    if (c.singleStepAtClear >= 0) {
        EXPECT_EQ(keptMain, mainStep);
        EXPECT_GE(keptSingle, c.singleStepAtClear);
    }

    restartAndLogIn();
    advance(0.5);
    novice = Novice::sharedNovice();
    ASSERT_NE(resultView(), nullptr) << "the result screen is not shown again";
    if (c.singleStepAtClear >= 0) {
        EXPECT_TRUE(at(keptMain, keptSingle)) << step();
    } else {
        EXPECT_EQ(novice->getMainStep(), c.missionIdx) << "no backup: the server's step stands";
        EXPECT_FALSE(novice->isActive());
    }
    if (!c.restartBeforeReply) {
        EXPECT_NE(resultView()->getResult(), nullptr) << "the kept result is shown at once";
    }

    ASSERT_TRUE(tapThroughResult());
    ASSERT_TRUE(waitForReplies());
    advance(1.0);
    EXPECT_TRUE(at(c.mainStepAfter, c.singleStepAfter)) << step();
    EXPECT_EQ(playerValue("mission_idx"), c.serverStepAfter);
    EXPECT_EQ(SavedBattle::getSavedState(), 0);
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    EXPECT_EQ(settings->getIntegerForKey(kNoviceSaveLocalMainStep, -2), -1) << "the backup is let go";
    if (c.mainStepAfter == 2) {
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), 2) << "the team lesson's tab";
    } else if (c.mainStepAfter == 7) {
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), 4) << "the summon lesson's tab";
    }
}

const ResultRestart kResultRestarts[] = {
    // The first battle: back at the experience view, whose level-up box the
    // player confirms; the lesson closes and the helper lesson begins.
    {"FirstBattle", 0, 100, 19, false, 1, 0, 1},
    // Closed before the result came: it is asked for again.
    {"FirstBattleBeforeTheReply", 0, 100, 19, true, 1, 0, 1},
    // The helper lesson's battle: the server already says team editing, the
    // result screen still finishes the helper lesson and opens the cards tab.
    {"HelperBattle", 1, 101, 13, false, 2, 0, 2},
    // The skill lesson's battle: the server already says summons; the lesson
    // closes on the summons tab, whose page opens its first alert page.
    {"SkillBattle", 6, 104, 9, false, 7, 1, 7},
    // A finished player and a device without the tutorial's backup: the
    // player stays finished and the server's step is not lowered.
    {"FinishedWithoutBackup", 99, 10001, -1, true, 99, 0, 99},
};

INSTANTIATE_TEST_SUITE_P(Restarts, TutorialResultRestartTest, ::testing::ValuesIn(kResultRestarts),
                         [](const ::testing::TestParamInfo<ResultRestart>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TutorialRestartTest, AnInterruptedTutorialBattleIsNotResumedAndItsLessonStartsOver) {
    ASSERT_NE(beginTask(0, MissionManager::kTutorialTaskCodenum, false), nullptr);
    const size_t battlesBefore = battles.size();

    restartAndLogIn();
    advance(1.0);
    EXPECT_EQ(battles.size(), battlesBefore) << "the tutorial battle was resumed";
    ASSERT_NE(findNodeOfType<GameScene>(runningScene()), nullptr) << "the menus are not shown";
    EXPECT_TRUE(at(0, 0)) << step();
    // Nothing of it stays to come back: not its state at a later start, not
    // its board in the next battle.
    EXPECT_EQ(SavedBattle::getSavedState(), 0);
    EXPECT_EQ(SavedBattle::getSavedLayout(), "");
    EXPECT_EQ(MissionManager::sharedManager()->getCurrentMission(), nullptr);

    // The welcome comes again and its OK begins the tutorial task anew.
    ASSERT_TRUE(waitForReplies());
    advance(1.0);
    DAlert* box = openBox();
    ASSERT_NE(box, nullptr) << "no welcome";
    advance(0.3);
    tap(box->getOkButton());
    ASSERT_TRUE(waitForReplies());
    advance(1.2);
    ASSERT_EQ(battles.size(), battlesBefore + 1);
    EXPECT_EQ(battles.back()->getCodenum(), MissionManager::kTutorialTaskCodenum);
    EXPECT_EQ(battles.back()->roundIndex, 0);
}

struct LessonRestart {
    const char* name;
    int missionIdx;
    int codenum;
};

void PrintTo(const LessonRestart& c, std::ostream* out) {
    *out << c.name;
}

class TutorialLessonRestartTest : public TutorialRestartTest,
                                  public ::testing::WithParamInterface<LessonRestart> {};

// The relaunch lets the lesson's battle go and the lesson starts over: its
// task is begun again, and the stamina stays what it was before the battle.
TEST_P(TutorialLessonRestartTest, TheLessonStartsOverOnTheStaminaItHad) {
    const LessonRestart& c = GetParam();
    MissionInfo* first = beginTask(c.missionIdx, c.codenum, false);
    ASSERT_NE(first, nullptr);
    const JSONNode task = first->record;
    const size_t battlesBefore = battles.size();

    restartAndLogIn();
    advance(1.0);
    EXPECT_EQ(battles.size(), battlesBefore) << "the tutorial battle was resumed";
    EXPECT_EQ(Novice::sharedNovice()->getMainStep(), c.missionIdx) << step();
    const int powerMax = getUserPowerMax(TelCom::shared()->getUserInfo());
    EXPECT_EQ(getUserPower(TelCom::shared()->getUserInfo()), powerMax) << "the battle let go took stamina";

    MissionInfo* again = MissionInfo::createWithJson(task);
    again->createPlayerSoldiers();
    MissionManager::sharedManager()->beginTask(again, nullptr);
    ASSERT_TRUE(waitForReplies());
    ASSERT_NE(again->getRounds(), nullptr) << "the lesson's task is not begun again";
    EXPECT_EQ(playerValue("power"), powerMax);
}

const LessonRestart kLessonRestarts[] = {
    {"FirstBattle", 0, 100},   {"HelperBattle", 1, 101}, {"AttackOnAllBattle", 3, 102},
    {"ElementBattle", 5, 103}, {"SkillBattle", 6, 104},
};

INSTANTIATE_TEST_SUITE_P(Lessons, TutorialLessonRestartTest, ::testing::ValuesIn(kLessonRestarts),
                         [](const ::testing::TestParamInfo<LessonRestart>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TutorialRestartTest, ABattleOfAFinishedPlayerIsResumed) {
    // The other side of the rule: the same restart outside the tutorial.
    ASSERT_NE(beginTask(99, 10001, false), nullptr);
    const size_t battlesBefore = battles.size();
    restartAndLogIn();
    advance(1.0);
    ASSERT_EQ(battles.size(), battlesBefore + 1);
    EXPECT_EQ(battles.back()->getCodenum(), 10001);
    EXPECT_EQ(SavedBattle::getSavedLayout(), kBoard) << "the resumed battle finds its board";
}

} // namespace
