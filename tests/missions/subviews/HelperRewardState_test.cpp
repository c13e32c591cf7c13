// The helper reward state against the game server: a friend's panel, a
// stranger asked to become a friend (the request sent at once, the state
// ending with its outcome box), a stranger with the friend list full, a
// failed request keeping the panel, a refusal, and the results that skip it.
#include "common/popups/HLProgressHUD.h"
#include "missions/result/ResultLevelStages.h"
#include "missions/result/TaskCompletedSubViewFriendsHelpReword.h"
#include "tests/missions/subviews/ResultStatesFixture.h"

namespace {

using resultstates::ResultStatesTest;

constexpr const char* kFriend = "900002";
constexpr const char* kStranger = "900003";

class HelperRewardStateGLTest : public ResultStatesTest {
protected:
    void SetUp() override {
        ResultStatesTest::SetUp();
        if (HasFatalFailure())
            return;
        sql(std::string("INSERT INTO friends (player_id, friend_uid, since) SELECT id, '") + kFriend +
            "', 0 FROM players");
    }
    // Task 10001 with that helper, finished on the server; the client holds
    // the new record, as after the experience state.
    void finishTaskWith(const std::string& helper) {
        ActReply begun = act("task/begin", R"({"type":0,"codenum":10001,"helperid":")" + helper + R"("})");
        ASSERT_EQ(begun.retData.find("status").asInt(), 0);
        ActReply ended = act("task/portend", R"({"type":0,"codenum":10001,"port":3})");
        ASSERT_EQ(ended.retData.find("status").asInt(), 0);
        showResultFrame();
        makeResult(ended.retData.find("return"), ended.retData.find("userData"));
        applyResultUserData(m_result);
    }
    TaskCompletedSubViewFriendsHelpReword* startState() {
        auto* state = makeState<TaskCompletedSubViewFriendsHelpReword>();
        state->setOwnerPage(topPage());
        state->start();
        advance(0.5);
        return state;
    }
    std::vector<std::string> panelTexts() {
        std::vector<std::string> texts;
        for (const std::string& text : textsOf(m_content))
            texts.push_back(text);
        return texts;
    }
    bool panelShows(const std::string& text) {
        std::vector<std::string> texts = panelTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The friend request waits on the server for the other player's answer.
    bool isAskedOnServer(const std::string& uid) {
        GameStatement query(*db, "SELECT COUNT(*) FROM friend_requests WHERE other_uid = ? AND outgoing = 1");
        query.bind(1, uid);
        return query.step() && query.integer(0) == 1;
    }
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts = queuedAlertTexts();
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    static std::vector<std::string> sorted(std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(HelperRewardStateGLTest, AFriendsPanelHasOneOkThatEndsTheState) {
    finishTaskWith(kFriend);
    auto* state = startState();
    EXPECT_TRUE(panelShows("友情PT结算"));
    EXPECT_TRUE(panelShows("获得友情PT:"));
    EXPECT_TRUE(panelShows("10点")); // a friend's points
    EXPECT_FALSE(panelShows("马上将他加为好友？"));
    EXPECT_EQ(state->getButtons()->count(), 1u);
    EXPECT_TRUE(expectFrame("missions/result_helper_friend"));
    tapAway(); // taps beside the buttons do nothing
    EXPECT_EQ(m_recorder.finished, 0);
    tapButton("OK");
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(m_content->getChildrenCount(), 0u);
}

TEST_F(HelperRewardStateGLTest, AStrangerIsAskedAndOkSendsTheRequestAtOnce) {
    finishTaskWith(kStranger);
    auto* state = startState();
    EXPECT_TRUE(panelShows("选择的相助玩家"));
    EXPECT_TRUE(panelShows("5点"));
    EXPECT_TRUE(panelShows("马上将他加为好友？"));
    EXPECT_TRUE(state->asksToAddFriend());
    EXPECT_TRUE(expectFrame("missions/result_helper_stranger"));

    tapButton("OK");
    EXPECT_TRUE(HLProgressHUD::shared()->isUp());
    tapButton("OK"); // held by the waiting indicator
    pass(1.5);
    EXPECT_TRUE(isAskedOnServer(kStranger));
    EXPECT_EQ(boxTexts(), sorted({"好友申请已发送", "发送你的好友申请，请耐心等待对方的答复！", "OK"}));
    EXPECT_EQ(m_recorder.finished, 0);
    pressQueuedAlertButton();
    EXPECT_EQ(m_recorder.finished, 1);
    // The tap's sound first, the closing sound last (the box's OK sounds too).
    ASSERT_FALSE(sounds().empty());
    EXPECT_EQ(sounds().front(), "effect 4.mp3");
    EXPECT_EQ(sounds().back(), "effect 5.mp3");
}

TEST_F(HelperRewardStateGLTest, CancelEndsTheStateWithoutARequest) {
    finishTaskWith(kStranger);
    startState();
    tapButton("Cancel");
    EXPECT_EQ(m_recorder.finished, 1);
    pass(0.5);
    EXPECT_FALSE(isAskedOnServer(kStranger));
}

// Asked once, the stranger helps again before answering: the next result
// does not offer to send the request a second time.
TEST_F(HelperRewardStateGLTest, AStrangerAlreadyAskedIsNotAskedAgain) {
    ASSERT_EQ(
        act("friend/add", std::string(R"({"frduid":")") + kStranger + R"("})").retData.find("status").asInt(),
        0);
    finishTaskWith(kStranger);
    auto* state = startState();
    EXPECT_TRUE(panelShows("选择的相助玩家"));
    EXPECT_FALSE(panelShows("马上将他加为好友？"));
    EXPECT_FALSE(state->asksToAddFriend());
    EXPECT_EQ(state->getButtons()->count(), 1u);
    tapButton("OK");
    EXPECT_EQ(m_recorder.finished, 1);
    pass(0.5);
    EXPECT_TRUE(queuedAlertTexts().empty());
}

TEST_F(HelperRewardStateGLTest, AStrangerWithTheFriendListFullIsNotAsked) {
    finishTaskWith(kStranger);
    JSONNode player = TelCom::shared()->getUserInfo().duplicate();
    player.erase("userInfo_friendsCountMax");
    player.push_back("userInfo_friendsCountMax", JSONNode(1)); // the friend of SetUp fills it
    TelCom::shared()->setUserInfo(player);
    auto* state = startState();
    EXPECT_TRUE(panelShows("选择的相助玩家"));
    EXPECT_FALSE(panelShows("马上将他加为好友？"));
    EXPECT_EQ(state->getButtons()->count(), 1u);
    EXPECT_TRUE(expectFrame("missions/result_helper_full"));
    tapButton("OK");
    EXPECT_EQ(m_recorder.finished, 1);
}

// A failed transfer leaves the panel to try again; a refusal is an outcome
// that ends the state when its box is closed.
TEST_F(HelperRewardStateGLTest, AFailedRequestKeepsThePanelAndARefusalEndsIt) {
    finishTaskWith(kStranger);
    startState();
    http->stop();
    tapButton("OK");
    pass(1.5);
    std::vector<std::string> texts = queuedAlertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "网络错误"), texts.end());
    pressQueuedAlertButton();
    EXPECT_EQ(m_recorder.finished, 0);
    EXPECT_TRUE(panelShows("马上将他加为好友？"));

    sql("UPDATE players SET friends_max = 1");
    openWorld();
    tapButton("OK");
    pass(1.5);
    EXPECT_EQ(boxTexts(), sorted({"好友申请发送失败", "自己好友数已达到上限", "OK"}));
    pressQueuedAlertButton();
    EXPECT_EQ(m_recorder.finished, 1);
}

// Nothing to show: no helper took part, or the tutorial's first battle.
TEST_F(HelperRewardStateGLTest, WithoutAHelperOrInTheFirstTutorialStepTheStateEndsAtOnce) {
    showResultFrame();
    for (const char* record :
         {R"({"helper":{},"otherReward":{"helppt":0}})", R"({"otherReward":{}})", "[]"}) {
        SCOPED_TRACE(record);
        m_recorder.finished = 0;
        makeResult(*JSONNode::parse(record));
        startState();
        EXPECT_EQ(m_recorder.finished, 1);
        EXPECT_EQ(m_content->getChildrenCount(), 0u);
    }
    // A helper, but the tutorial's main step 0.
    JSONNode player = TelCom::shared()->getUserInfo().duplicate();
    player.erase("userInfo_missionIdx");
    player.push_back("userInfo_missionIdx", JSONNode(0));
    TelCom::shared()->setUserInfo(player);
    Novice::purge();
    m_recorder.finished = 0;
    makeResult(*JSONNode::parse(R"({"helper":{"UID":"900003","isfrd":0},"otherReward":{"helppt":5}})"));
    startState();
    EXPECT_EQ(m_recorder.finished, 1);
}

TEST_F(HelperRewardStateGLTest, AResultWithoutItsPointsReadsZero) {
    showResultFrame();
    makeResult(*JSONNode::parse(R"({"helper":{"UID":"900002","isfrd":1,"userInfo_Nick":"深海之歌"}})"));
    startState();
    EXPECT_TRUE(panelShows("0点"));
    tapButton("OK");
    EXPECT_EQ(m_recorder.finished, 1);
}

} // namespace
