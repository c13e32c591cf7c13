// The task result screen on the manual clock with injected taps, against the
// game server: the request and its reply, the count-ups, the states, the
// finishing steps and what stays on the device; a restart during the screen.
#include "cards/Carddetialinfo.h"
#include "game/battle/SavedBattle.h"
#include "common/popups/DAlert_Novice.h"
#include "common/widgets/DValueLabel_TTF.h"
#include "engine/labels/CCLabelAtlas.h"
#include "missions/result/TaskCompletedSubViewFirstDone.h"
#include "tests/missions/result/TaskResultFixture.h"

namespace {

using taskresult::TaskResultTest;

class TaskResultFlowGLTest : public TaskResultTest {};

// The last task of 炎之荒原 with the four before it done: its first clear
// completes the series.
constexpr int kLastTask = 10005;

TEST_F(TaskResultFlowGLTest, TappingThroughEveryStateEndsOnTheMissionsTab) {
    for (int codenum = 10001; codenum <= 10004; ++codenum)
        setTaskDone(codenum, 2);
    openWorld();
    MissionInfo* won = winTask(kLastTask);
    ASSERT_NE(won, nullptr);
    const int coins = won->getEarnedCoin();
    const int exp = won->getEarnedExp();
    ASSERT_GT(coins, 0);
    ASSERT_GT(exp, 0);
    const int gemsBefore = getUserGems(TelCom::shared()->getUserInfo());

    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getMission()->getEarnedCoin(), coins) << "the saved mission keeps the defeated enemies";
    EXPECT_EQ(view->getTaskName(), "炎之荒原·首领之间");
    EXPECT_EQ(view->getSeriesName(), "炎之荒原");
    // Nothing asked yet: the request goes 1.1 s after the screen opened.
    EXPECT_EQ(view->getResult(), nullptr);
    tapScreen(); // a tap before any line does nothing
    awaitResult();
    ASSERT_NE(resultView(), nullptr);
    EXPECT_EQ(view->getCountLabels()->count(), 1u) << "the coin line is counting";
    EXPECT_NE(view->getResult(), nullptr);
    EXPECT_TRUE(settingExists("kMissionResultInfoKey"));
    EXPECT_TRUE(settingExists("kMissionResultInfoUserInfoBefore"));
    EXPECT_EQ(settingInt(kNoviceSaveLocalMainStep), Novice::sharedNovice()->getMainStep());

    // First tap (the waiting indicator gone, the coins still counting): the
    // coins at their amount and the experience line at once.
    advance(1.2);
    ASSERT_TRUE(view->getCountLabels()->count() == 1 && countTexts(view)[0] != std::to_string(coins));
    tapScreen();
    ASSERT_EQ(view->getCountLabels()->count(), 2u);
    EXPECT_EQ(countTexts(view)[0], std::to_string(coins));
    // Second: the experience. Third: the first state view.
    tapScreen();
    EXPECT_EQ(countTexts(view)[1], std::to_string(exp));
    EXPECT_EQ(view->getState(), TaskCompletedView::kStateCountUps);
    tapScreen();
    ASSERT_EQ(view->getState(), TaskCompletedView::kStateFirstDone);
    TaskCompletedSubViewState* firstDone = view->getStateView();
    ASSERT_NE(dynamic_cast<TaskCompletedSubViewFirstDone*>(firstDone), nullptr);

    // Locked until its unlock; the header shows the Gems before the record has them.
    advance(2.5);
    tapScreen();
    EXPECT_EQ(view->getStateView(), firstDone);
    EXPECT_NE(findLabel("+5"), nullptr);
    EXPECT_EQ(Userinfo::sharedUserinfo()->getGemsLabel()->getString(), std::to_string(gemsBefore + 5));
    EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), gemsBefore);
    advance(0.4);
    EXPECT_TRUE(expectFrame("missions/result_first_done"));
    advance(0.3);
    tapScreen();
    EXPECT_NE(view->getStateView(), firstDone);
    EXPECT_EQ(findLabel("+5"), nullptr) << "the Gems state leaves the screen at once";

    // The rest of the states, then the screen closes on the missions tab. The
    // experience state always shows its bar; it leaves the reply's record.
    ASSERT_TRUE(tapUntilClosed());
    EXPECT_NE(std::find(statesSeen.begin(), statesSeen.end(), TaskCompletedView::kStateAddExp),
              statesSeen.end());
    EXPECT_TRUE(std::is_sorted(statesSeen.begin(), statesSeen.end()));
    EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), getUserGems(serverUser()));
    EXPECT_EQ(getUserExp(TelCom::shared()->getUserInfo()), getUserExp(serverUser()));
    EXPECT_FALSE(settingExists("kMissionResultInfoKey"));
    EXPECT_FALSE(settingExists("kMissionResultInfoUserInfoBefore"));
    EXPECT_EQ(settingInt(kNoviceSaveLocalMainStep), -1);
    EXPECT_EQ(SavedBattle::getSavedState(), 0);
    EXPECT_EQ(MissionManager::sharedManager()->getCurrentMission(), nullptr);
    EXPECT_EQ(MissionManager::loadCurrentMission(), nullptr);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), 1);
    EXPECT_EQ(MissionManager::sharedManager()->getDelegate(), nullptr);
    // The series page reads the reply's task list: the series is done.
    CCArray* series = MissionManager::sharedManager()->getTaskSeries(0);
    ASSERT_NE(series, nullptr);
    bool seriesShown = false;
    for (CCObject* object : *series)
        if (auto* header = static_cast<MissionInfo*>(object); header->getCodenum() == 10000) {
            seriesShown = true;
            EXPECT_EQ(header->getDoneState(), 2);
        }
    EXPECT_TRUE(seriesShown);
    // The count sound ran looped and every effect stopped with the lines.
    const std::vector<std::string>& played = sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), "effect 10.mp3 loop"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "effect 60.mp3"), played.end());
}

TEST_F(TaskResultFlowGLTest, ANewCardsDetailTakesTheTapsAndTheStateResumesAfterIt) {
    for (int codenum = 10001; codenum <= 10004; ++codenum)
        setTaskDone(codenum, 2);
    openWorld();
    ASSERT_NE(winTask(kLastTask), nullptr);
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    awaitResult();
    advance(1.2);
    tapScreen();
    tapScreen();
    tapScreen();
    ASSERT_EQ(view->getState(), TaskCompletedView::kStateFirstDone);
    advance(3.3); // unlocked: the next tap would end it
    TaskCompletedSubViewState* state = view->getStateView();

    view->showNewCard(5, 0);
    advance(0.5);
    auto* detail = findNodeOfType<Carddetialinfo>(runningScene());
    ASSERT_NE(detail, nullptr);
    // A card just won shows itself first (the reveal); a tap turns it into
    // its information page.
    EXPECT_TRUE(detail->isRevealing());
    EXPECT_TRUE(expectFrame("missions/result_new_card_detail"));
    tapBackOf(detail);
    advance(0.3);
    ASSERT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), detail);
    EXPECT_FALSE(detail->isRevealing());
    // The number and name on the title bar, not under it.
    EXPECT_TRUE(expectFrame("missions/result_new_card_info"));
    // Its back button (the left of its title bar) gets the tap, not the result screen.
    tapBackOf(detail);
    advance(0.3);
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
    EXPECT_EQ(view->getStateView(), state) << "the state waits half a second after the detail";
    advance(0.4);
    EXPECT_NE(view->getStateView(), state) << "then goes on as after a tap";
    ASSERT_TRUE(tapUntilClosed());
}

TEST_F(TaskResultFlowGLTest, InTheTutorialItsBoxComesBeforeTheFirstStateAndItsTabAfterTheLast) {
    ASSERT_NE(winTask(10001), nullptr);
    // The battle ended in the tutorial's sixth lesson.
    CCUserSettings::sharedUserSettings()->setIntegerForKey(kNoviceSaveLocalMainStep, 6);
    CCUserSettings::sharedUserSettings()->setIntegerForKey(kNoviceSaveLocalSingleStep, 9);
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Novice::sharedNovice()->isMainStep(6));
    awaitResult();
    advance(1.2);
    // (The missions page under the view moves its own tutorial steps on when
    // it appears; the step the count-ups end at is set here.)
    Novice::sharedNovice()->setSingleStep(9);
    tapScreen();
    tapScreen();
    tapScreen();
    advance(0.5);
    ASSERT_EQ(view->getState(), TaskCompletedView::kStateFirstDone);
    EXPECT_EQ(view->getStateView(), nullptr) << "the state waits for the box";
    auto* box = findNodeOfType<DAlert_Novice>(runningScene());
    ASSERT_NE(box, nullptr);
    tapScreen(); // the box holds every tap
    EXPECT_EQ(view->getState(), TaskCompletedView::kStateFirstDone);
    box->onOk();
    advance(0.5);
    EXPECT_GT(view->getState(), TaskCompletedView::kStateFirstDone) << "no series reward: state 1 passed";
    EXPECT_TRUE(Novice::sharedNovice()->isStep(6, 10));
    ASSERT_TRUE(tapUntilClosed());
    // (The tab it leads to may move the lesson on further by itself.)
    EXPECT_FALSE(Novice::sharedNovice()->isStep(6, 10));
    EXPECT_GE(Novice::sharedNovice()->getMainStep(), 6);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), 4) << "the tutorial leads on to its tab";
}

TEST_F(TaskResultFlowGLTest, UntouchedTheLinesCountAndTheStatesStartAfterSixSeconds) {
    ASSERT_NE(winTask(10001), nullptr);
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    // The menus' start check took the saved copy of the mission.
    MissionInfo* mission = view->getMission();
    awaitResult();
    ASSERT_NE(view->getResult(), nullptr);
    advance(1.5);
    ASSERT_EQ(countTexts(view).size(), 1u);
    const int midCount = std::stoi(countTexts(view)[0]);
    EXPECT_GT(midCount, 0);
    EXPECT_LT(midCount, mission->getEarnedCoin());
    advance(3.6); // 5.4 s after the lines: both counts done, no state yet
    EXPECT_EQ(countTexts(view), (std::vector<std::string>{std::to_string(mission->getEarnedCoin()),
                                                          std::to_string(mission->getEarnedExp())}));
    EXPECT_EQ(view->getState(), TaskCompletedView::kStateCountUps);
    EXPECT_TRUE(expectFrame("missions/result_counted"));
    advance(1.0);
    EXPECT_GE(view->getState(), TaskCompletedView::kStateFirstDone);
    ASSERT_TRUE(tapUntilClosed());
}

TEST_F(TaskResultFlowGLTest, NothingEarnedCountsToZeroAndStillGoesOn) {
    ASSERT_NE(winTask(10001, /*defeatAll=*/false), nullptr);
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    awaitResult();
    advance(1.5);
    // The coin line completed on its own: the experience line follows, at 0 too.
    EXPECT_EQ(countTexts(view), (std::vector<std::string>{"0", "0"}));
    const std::vector<std::string>& played = sounds();
    EXPECT_EQ(std::find(played.begin(), played.end(), "effect 10.mp3 loop"), played.end())
        << "no count sound when nothing counts";
    tapScreen(); // both done: the next tap starts the states
    EXPECT_GE(view->getState(), TaskCompletedView::kStateFirstDone);
    ASSERT_TRUE(tapUntilClosed());
}

// The coins the result counts up are what the header gains, on a task's
// first clear as on a later one: nothing comes in that no line shows.
TEST_F(TaskResultFlowGLTest, TheHeaderGainsTheCoinsTheResultCountsUpOnEveryClear) {
    for (const char* clear : {"first clear", "second clear"}) {
        SCOPED_TRACE(clear);
        const long long before = count("SELECT coins FROM players");
        ASSERT_NE(winTask(10001), nullptr);
        TaskCompletedView* view = openResultScreen();
        ASSERT_NE(view, nullptr);
        awaitResult();
        advance(1.2);
        tapScreen(); // the coin line at its amount
        ASSERT_FALSE(countTexts(view).empty());
        const long long shown = std::stoll(countTexts(view)[0]);
        ASSERT_TRUE(tapUntilClosed());
        advance(2.0); // the header's count to its new total
        std::string header = Userinfo::sharedUserinfo()->getCoinsLabel()->getString();
        std::erase(header, ','); // grouped by thousands
        EXPECT_EQ(std::stoll(header) - before, shown);
        EXPECT_EQ(count("SELECT coins FROM players") - before, shown);
    }
}

TEST_F(TaskResultFlowGLTest, ARestartShowsTheSavedResultWithoutAskingAgain) {
    ASSERT_NE(winTask(10001), nullptr);
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    awaitResult();
    ASSERT_NE(view->getResult(), nullptr);
    const std::string resultText = view->getResult()->getResult().write();
    const int savedSingleStep = Novice::sharedNovice()->getSingleStep();
    advance(1.2);
    tapScreen();
    tapScreen();
    const std::vector<std::string> counted = countTexts(view);

    // The game ends here; the next start finds the result on the device. The
    // server has no run any more: a request would close the screen at once.
    Novice::sharedNovice()->setSingleStep(savedSingleStep + 7);
    useFixtureServer();
    show(CCScene::node());
    MissionManager::purge();
    show(GameScene::scene());
    advance(0.5);
    view = resultView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getResult(), nullptr) << "built at once";
    EXPECT_EQ(view->getResult()->getResult().write(), resultText);
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), savedSingleStep);
    advance(0.6);
    tapScreen();
    tapScreen();
    EXPECT_EQ(countTexts(view), counted);
    pass(1.5);
    EXPECT_TRUE(portEndRequests().empty());
    useGameServer();
    ASSERT_TRUE(tapUntilClosed());
    EXPECT_EQ(SavedBattle::getSavedState(), 0);
}

} // namespace
