// How the result screen meets a task/portend that fails, with the fixture
// server standing in for the game server: which failures close the screen at
// once, which explain themselves after a second, what retry and give-up do,
// and what stays on the device for the next start.
#include "common/popups/CPAlert.h"
#include "game/battle/SavedBattle.h"
#include "tests/missions/result/TaskResultFixture.h"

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
    enum { kClosesAtOnce, kReconnect, kServerError } outcome;
    bool raw = false; // the reply exactly as given, nothing added by the server
};

const FailureCase kFailures[] = {
    {"ReplyCodeMinus2", R"({"retCode":-2})", FailureCase::kClosesAtOnce},
    {"StatusMinus1", R"({"retCode":0,"retData":{"status":-1}})", FailureCase::kClosesAtOnce},
    {"StatusMinus3", R"({"retCode":0,"retData":{"status":-3}})", FailureCase::kClosesAtOnce},
    {"StatusMinus4", R"({"retCode":0,"retData":{"status":-4}})", FailureCase::kReconnect},
    {"Transport", nullptr, FailureCase::kReconnect},
    {"NoResult", R"({"retCode":0,"retData":{"status":0,"return":{"tasks":[],"cards":[]}}})",
     FailureCase::kServerError},
    // A reply that says nothing at all is a failed reply like a transport's.
    {"EmptyObject", "{}", FailureCase::kReconnect, true},
    {"UnknownStatus", R"({"retCode":0,"retData":{"status":7}})", FailureCase::kReconnect},
    {"ListBody", "[]", FailureCase::kReconnect, true},
    // Accepted, but without the data a result is read from.
    {"NoData", R"({"retCode":0})", FailureCase::kServerError, true},
    {"DataNoObject", R"({"retCode":0,"retData":[]})", FailureCase::kServerError, true},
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
    if (failure.outcome == FailureCase::kReconnect) {
        EXPECT_TRUE(alertShows("网络请求失败"));
        EXPECT_EQ(queuedAlert()->getItems()->count(), 2u) << "重新连接 and Cancel ";
        // Retry sends the same request again, which fails the same way.
        pressQueuedAlertButton(0);
        ASSERT_TRUE(awaitServer());
        advance(1.5);
        const std::vector<FixtureRecord> sent = portEndRequests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].envelope.find("params").write(), sent[1].envelope.find("params").write());
        EXPECT_EQ(sent[1].envelope.find("params").write(), R"({"type":0,"codenum":10001,"port":3})");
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
    } else {
        EXPECT_TRUE(alertShows(" 数据返回失败"));
        EXPECT_EQ(queuedAlert()->getItems()->count(), 1u);
        pressQueuedAlertButton(0);
        EXPECT_EQ(resultView(), nullptr);
        expectSavedStateKept();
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
