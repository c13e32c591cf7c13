// How the result screen meets a task/portend that fails, with the fixture
// server standing in for the game server: which failures close the screen at
// once, which explain themselves after a second, what retry and give-up do,
// and what stays on the device for the next start.
#include <set>

#include "app/wiring/GameLayerHooksInstall.h"
#include "common/PaidAct.h"
#include "common/popups/CPAlert.h"
#include "game/battle/SavedBattle.h"
#include "net/records/PlayerRecord.h"
#include "tests/missions/result/TaskResultFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using taskresult::TaskResultTest;

class TaskResultFailureGLTest : public TaskResultTest {
protected:
    // A won task whose result the fixture server will answer.
    TaskCompletedView* openWithFixtureServer() {
        if (!winTask(10001))
            return nullptr;
        useFixtureServer();
        return openResultScreen();
    }
    void expectSavedStateKept() {
        EXPECT_EQ(SavedBattle::getSavedState(), 1);
        EXPECT_NE(MissionManager::loadCurrentMission(), nullptr);
    }
    void expectSavedStateCleared() {
        EXPECT_EQ(SavedBattle::getSavedState(), 0);
        EXPECT_EQ(MissionManager::loadCurrentMission(), nullptr);
        EXPECT_FALSE(settingExists("kMissionResultInfoKey"));
    }
    void pressQueuedAlertButton(unsigned int index) {
        HLModelView* alert = queuedAlert();
        ASSERT_NE(alert, nullptr) << "no alert on screen";
        ASSERT_GT(alert->getItems()->count(), index);
        static_cast<CCMenuItem*>(alert->getItems()->objectAtIndex(index))->activate();
        pass(0.5);
    }
    bool alertShows(const std::string& text) {
        const std::vector<std::string> texts = queuedAlertTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

struct FailureCase {
    const char* name;
    const char* reply; // null: the server answers 503
    enum { kClosesAtOnce, kReconnect } outcome;
    bool raw = false; // the reply exactly as given, nothing added by the server
};

const FailureCase kFailures[] = {
    {"ReplyCodeMinus2", R"({"retCode":-2})", FailureCase::kClosesAtOnce},
    {"StatusMinus1", R"({"retCode":0,"retData":{"status":-1}})", FailureCase::kClosesAtOnce},
    {"StatusMinus3", R"({"retCode":0,"retData":{"status":-3}})", FailureCase::kClosesAtOnce},
    {"StatusMinus4", R"({"retCode":0,"retData":{"status":-4}})", FailureCase::kReconnect},
    {"Transport", nullptr, FailureCase::kReconnect},
    // A result the server may have given with its reply spoiled: asked again.
    {"NoResult", R"({"retCode":0,"retData":{"status":0,"return":{"tasks":[],"cards":[]}}})",
     FailureCase::kReconnect},
    // A reply that says nothing at all is a failed reply like a transport's.
    {"EmptyObject", "{}", FailureCase::kReconnect, true},
    {"UnknownStatus", R"({"retCode":0,"retData":{"status":7}})", FailureCase::kReconnect},
    {"ListBody", "[]", FailureCase::kReconnect, true},
    // Accepted, but without the data a result is read from.
    {"NoData", R"({"retCode":0})", FailureCase::kReconnect, true},
    {"DataNoObject", R"({"retCode":0,"retData":[]})", FailureCase::kReconnect, true},
};

class TaskResultFailureCaseGLTest : public TaskResultFailureGLTest,
                                    public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TaskResultFailureCaseGLTest, ClosesOrExplainsAndKeepsTheMissionForTheNextStart) {
    const FailureCase& failure = GetParam();
    if (failure.reply && failure.raw)
        server().setRawReply("task/portend", *JSONNode::parse(failure.reply));
    else if (failure.reply)
        server().setReply("task/portend", *JSONNode::parse(failure.reply));
    else
        server().misbehave("task/portend", FixtureMisbehaviour::Status503);
    ASSERT_NE(openWithFixtureServer(), nullptr);
    advance(0.7);
    ASSERT_TRUE(awaitServer());
    ASSERT_EQ(portEndRequests().size(), 1u);
    advance(0.5);
    if (failure.outcome == FailureCase::kClosesAtOnce) {
        EXPECT_EQ(resultView(), nullptr) << "closed without a message";
        EXPECT_EQ(queuedAlert(), nullptr);
        advance(1.5);
        EXPECT_EQ(queuedAlert(), nullptr);
        expectSavedStateKept();
        return;
    }
    // The explanation comes a second after the reply.
    EXPECT_EQ(queuedAlert(), nullptr);
    advance(0.8);
    ASSERT_NE(queuedAlert(), nullptr);
    {
        EXPECT_TRUE(alertShows("网络请求失败"));
        EXPECT_EQ(queuedAlert()->getItems()->count(), 2u) << "重新连接 and Cancel ";
        // Retry sends the same request again, which fails the same way.
        pressQueuedAlertButton(0);
        ASSERT_TRUE(awaitServer());
        advance(1.5);
        const std::vector<FixtureRecord> sent = portEndRequests();
        ASSERT_EQ(sent.size(), 2u);
        // The same result asked for, under an id of the player's act (kept
        // after a lost reply: see AResultWhoseReplyWasLostIsShownOnTheRetryAndPaidOnce).
        for (const FixtureRecord& request : sent) {
            JSONNode params = request.envelope.find("params").duplicate();
            EXPECT_NE(params.find(PaidAct::kIdMember).asString(), "");
            params.erase(PaidAct::kIdMember);
            EXPECT_EQ(params.write(), R"({"type":0,"codenum":10001,"port":3})");
        }
        ASSERT_NE(queuedAlert(), nullptr);
        // Cancel asks first; its Cancel brings the reconnect alert back; OK gives up.
        pressQueuedAlertButton(1);
        EXPECT_TRUE(alertShows("确定取消连接?"));
        pressQueuedAlertButton(1);
        EXPECT_TRUE(alertShows("网络请求失败"));
        pressQueuedAlertButton(1);
        pressQueuedAlertButton(0);
        EXPECT_EQ(resultView(), nullptr);
        expectSavedStateCleared();
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, TaskResultFailureCaseGLTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskResultFailureGLTest, ARetryThatReachesTheServerShowsTheResult) {
    server().misbehave("task/portend", FixtureMisbehaviour::DropConnection);
    TaskCompletedView* view = openWithFixtureServer();
    ASSERT_NE(view, nullptr);
    advance(0.7);
    ASSERT_TRUE(awaitServer());
    advance(1.5);
    ASSERT_NE(queuedAlert(), nullptr);
    useGameServer();
    pressQueuedAlertButton(0);
    ASSERT_TRUE(awaitServer());
    advance(0.5);
    EXPECT_NE(view->getResult(), nullptr);
    EXPECT_EQ(view->getCountLabels()->count(), 1u);
    ASSERT_TRUE(tapUntilClosed());
    expectSavedStateCleared();
}

// A won task whose result the world gave with its reply lost on the way back,
// in each shape the tester met: the reconnect alert, the header on the
// world's figures meanwhile, and "重新连接" asks again under the same id, so
// the world answers the result it gave, which the screen shows; the coins and
// the experience are counted once.
TEST_F(TaskResultFailureGLTest, AResultWhoseReplyWasLostIsShownOnTheRetryAndPaidOnce) {
    const lostreplies::Shape shapes[] = {
        {"cut in half", FixtureMisbehaviour::CutBody},
        {"retData empty", FixtureMisbehaviour::EmptyRetData},
        {"no return", FixtureMisbehaviour::NoReturn},
        {"502", FixtureMisbehaviour::BadStatus, 502},
    };
    for (const lostreplies::Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const long long coinsBefore = count("SELECT coins FROM players");
        MissionInfo* won = winTask(10001);
        ASSERT_NE(won, nullptr);
        const long long earned = won->getEarnedCoin();
        http->misbehave("task/portend", shape.how, shape.amount, 1);
        TaskCompletedView* view = openResultScreen();
        ASSERT_NE(view, nullptr);
        advance(0.7);
        ASSERT_TRUE(awaitServer());
        advance(1.5);
        ASSERT_TRUE(awaitServer()); // the figures read again
        ASSERT_TRUE(alertShows("网络请求失败"));
        EXPECT_EQ(view->getResult(), nullptr);
        EXPECT_EQ(count("SELECT coins FROM players"), coinsBefore + earned) << "the world paid";
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), coinsBefore + earned);
        EXPECT_EQ(getUserLevel(TelCom::shared()->getUserInfo()), count("SELECT level FROM players"));

        pressQueuedAlertButton(0);
        ASSERT_TRUE(awaitServer());
        advance(0.5);
        ASSERT_NE(view->getResult(), nullptr) << "the result it gave";
        EXPECT_EQ(view->getResult()->getResult().find("getCoins").asInt(), earned);
        ASSERT_TRUE(tapUntilClosed());
        ASSERT_TRUE(awaitServer());
        EXPECT_EQ(count("SELECT coins FROM players"), coinsBefore + earned) << "paid once";
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), coinsBefore + earned);
        EXPECT_EQ(getUserLevel(TelCom::shared()->getUserInfo()), count("SELECT level FROM players"));
        expectSavedStateCleared();
    }
}

// A won task's result given by the world with its reply lost, the game then
// killed with the box up. At the next start the login's figures already hold
// the result, and the result screen, asking again under the same id, is
// answered with the result kept: it counts up from the player's record as it
// stood at the first ask, so nothing is counted twice. The player stands a
// few points short of the next level after the result: counted twice, the
// header would show a level-up the world never gave.
TEST_F(TaskResultFailureGLTest, AResultAnsweredAgainAfterAKillIsCountedOnceOnTheHeader) {
    MissionInfo* won = winTask(10001);
    ASSERT_NE(won, nullptr);
    const int earned = won->getEarnedExp();
    ASSERT_GT(earned, 0);
    const LevelRules& levels = gametest::shippedContent().login.levels;
    int level = 1;
    while (levels.expAt(level + 1) - levels.expAt(level) <= earned)
        ++level;
    sql("UPDATE players SET level = " + std::to_string(level) +
        ", exp = " + std::to_string(levels.expAt(level + 1) - earned - 1));
    openWorld();
    logInClient();
    const long long coinsBefore = count("SELECT coins FROM players");
    http->misbehave("task/portend", FixtureMisbehaviour::DropConnection, 0, 1);
    ASSERT_NE(openResultScreen(), nullptr);
    advance(0.7);
    ASSERT_TRUE(awaitServer());
    advance(1.5);
    ASSERT_TRUE(awaitServer());
    ASSERT_TRUE(alertShows("网络请求失败"));
    const JSONNode paid = serverUser();
    ASSERT_EQ(getUserLevel(paid), level) << "the world gave the result, no level with it";
    ASSERT_GT(getUserCoins(paid), coinsBefore);

    // Killed here; the next start.
    restartGame();
    reconnect();
    TelCom::shared()->setDeviceClock([] { return missionpages::kNow; });
    installGameLayerHooks();
    logInClient();
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr) << "the won battle's result comes at the start";
    advance(0.7);
    ASSERT_TRUE(awaitServer());
    advance(0.5);
    ASSERT_NE(view->getResult(), nullptr) << "the result the world gave";
    std::set<std::string> levelsShown;
    for (int i = 0; i < 60 && resultView(); ++i) {
        levelsShown.insert(Userinfo::sharedUserinfo()->getLevelLabel()->getString());
        if (findNodeOfType<Carddetialinfo>(runningScene()))
            tapBackOf(findNodeOfType<Carddetialinfo>(runningScene()));
        else
            tapScreen();
        pass(0.5);
    }
    ASSERT_EQ(resultView(), nullptr);
    ASSERT_TRUE(awaitServer());
    EXPECT_EQ(levelsShown, std::set<std::string>{std::to_string(level)})
        << "no level-up the world never gave";

    const JSONNode world = serverUser();
    EXPECT_EQ(getUserLevel(world), level);
    EXPECT_EQ(getUserExp(world), getUserExp(paid)) << "given once";
    EXPECT_EQ(getUserCoins(world), getUserCoins(paid));
    const JSONNode shown = TelCom::shared()->getUserInfo();
    EXPECT_EQ(getUserLevel(shown), level);
    EXPECT_EQ(getUserExp(shown), getUserExp(world)) << "the header ends on the world's figures";
    EXPECT_EQ(getUserCoins(shown), getUserCoins(world));
    EXPECT_EQ(getUserPower(shown), getUserPower(world));
    EXPECT_EQ(Userinfo::sharedUserinfo()->getLevelLabel()->getString(), std::to_string(level));
    expectSavedStateCleared();
}

// A won task's result the world gave, its reply lost, and the player gives
// up: the box that asks says the reward may have been given, never that it
// is void; given up, the header shows the world's figures and the task list
// is read again, so the missions tab shows the task cleared and the next one
// open, as the world has them.
TEST_F(TaskResultFailureGLTest, AResultLostThenGivenUpShowsTheWorldNotAVoidReward) {
    const long long coinsBefore = count("SELECT coins FROM players");
    MissionInfo* won = winTask(10001);
    ASSERT_NE(won, nullptr);
    http->misbehave("task/portend", FixtureMisbehaviour::CutBody, 0, 1);
    TaskCompletedView* view = openResultScreen();
    ASSERT_NE(view, nullptr);
    advance(0.7);
    ASSERT_TRUE(awaitServer());
    advance(1.5);
    ASSERT_TRUE(awaitServer()); // the figures read again
    ASSERT_TRUE(alertShows("网络请求失败"));
    const long long paid = count("SELECT coins FROM players");
    ASSERT_GT(paid, coinsBefore) << "the world gave the result";
    tap(queuedAlertButton("Cancel"));
    pass(0.5);
    ASSERT_TRUE(alertShows("确定取消连接?"));
    for (const std::string& text : queuedAlertTexts())
        EXPECT_EQ(text.find("无效"), std::string::npos) << text;
    EXPECT_TRUE(alertShows(
        "如果现在取消连接的话，将不再显示本次任务的结果，奖励可能已经发放到你的账号中。确定要继续吗？"))
        << testing::PrintToString(queuedAlertTexts());
    tap(queuedAlertButton("OK"));
    pass(0.5);
    ASSERT_TRUE(awaitServer());
    advance(0.5);
    EXPECT_EQ(resultView(), nullptr);
    expectSavedStateCleared();
    EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), paid) << "the header on the world's coins";
    EXPECT_EQ(getUserLevel(TelCom::shared()->getUserInfo()), count("SELECT level FROM players"));
    // The task list as the world holds it: the task cleared, the next open.
    MissionManager* missions = MissionManager::sharedManager();
    std::vector<std::pair<int, int>> tasks; // codenum, done
    for (CCObject* header : *missions->getTaskSeries(0))
        for (CCObject* task : *missions->getTasksOfSeries(static_cast<MissionInfo*>(header)))
            tasks.push_back({static_cast<MissionInfo*>(task)->getCodenum(),
                             static_cast<MissionInfo*>(task)->getDoneState()});
    EXPECT_NE(std::find(tasks.begin(), tasks.end(), std::make_pair(10001, 2)), tasks.end())
        << testing::PrintToString(tasks);
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [](const auto& t) { return t.first == 10002; }))
        << testing::PrintToString(tasks);
}

// The tutorial's battle won, and its result answered by a failing server or
// by one that says nothing at all: the reconnect alert, which cannot be
// cancelled there.
class TutorialReconnectGLTest : public TaskResultFailureGLTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TutorialReconnectGLTest, DuringTheTutorialTheReconnectAlertCannotBeCancelled) {
    const bool saysNothing = GetParam();
    if (saysNothing)
        server().setRawReply("task/portend", JSONNode::object());
    else
        server().misbehave("task/portend", FixtureMisbehaviour::Status503);
    ASSERT_NE(winTask(10001), nullptr);
    useFixtureServer();
    // The battle ended in the middle of the tutorial's fifth lesson.
    CCUserSettings::sharedUserSettings()->setIntegerForKey(kNoviceSaveLocalMainStep, 5);
    CCUserSettings::sharedUserSettings()->setIntegerForKey(kNoviceSaveLocalSingleStep, 0);
    ASSERT_NE(openResultScreen(), nullptr);
    ASSERT_TRUE(Novice::sharedNovice()->isActive());
    advance(0.7);
    ASSERT_TRUE(awaitServer());
    advance(1.5);
    ASSERT_NE(queuedAlert(), nullptr);
    EXPECT_EQ(queuedAlert()->getItems()->count(), 1u) << "only 重新连接";
    server().behaveAll();
    server().setReply("task/portend", *JSONNode::parse(R"({"retCode":-2})"));
    pressQueuedAlertButton(0);
    ASSERT_TRUE(awaitServer());
    advance(0.5);
    EXPECT_EQ(resultView(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Replies, TutorialReconnectGLTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "EmptyObject" : "Status503");
});

} // namespace
