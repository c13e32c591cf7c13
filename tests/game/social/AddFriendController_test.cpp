// The friend request flow against the local game server: asked first or sent
// at once, the outcome box, refusals and failures, and a controller that goes
// before its reply.
#include <algorithm>

#include "common/pages/NavigatorView.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCAutoreleasePool.h"
#include "net/records/SocialDataItem.h"
#include "game/social/AddFriendController.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace {

constexpr const char* kStranger = "900003";

// Counts instead of setting a flag, so a second report for the same request would show up as 2.
struct RecordingDelegate : AddFriendControllerDelegate {
    void onAddFriendDone() override { ++done; }
    int done = 0;
};

class AddFriendControllerTest : public missionpages::MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here before logging in to a world that may not be open.
        if (HasFatalFailure())
            return;
        logInClient();
        show(CCScene::node());
    }
    void TearDown() override {
        // Released while m_delegate and the base fixture's world still exist. Tests that already
        // let the controller go leave null here, which the macro accepts.
        CC_SAFE_RELEASE_NULL(m_controller);
        MissionPagesTest::TearDown();
    }

    // A retained controller for the stranger, reporting to m_delegate.
    AddFriendController* makeController(const std::string& uid = kStranger) {
        JSONNode record = JSONNode::object();
        record.push_back("UID", JSONNode(uid));
        record.push_back("userInfo_Nick", JSONNode("雷霆万钧"));
        SocialDataItem item(record);
        // Overwrites m_controller without releasing the old one, so a test that makes several has
        // to release each before the next call.
        m_controller = AddFriendController::create(&item);
        m_controller->retain();
        m_controller->setDelegate(&m_delegate);
        return m_controller;
    }
    // The open box's texts, in no particular order.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts = queuedAlertTexts();
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // Brings the expected texts into the same order as boxTexts(), so a test can list them as
    // title, message and buttons.
    static std::vector<std::string> sorted(std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // The request waits on the server for the other player's answer.
    bool isAskedOnServer(const std::string& uid) {
        GameStatement query(*db, "SELECT COUNT(*) FROM friend_requests WHERE other_uid = ? AND outgoing = 1");
        query.bind(1, uid);
        // COUNT(*) yields a row even when nothing matches, so the value decides. Exactly 1 is
        // required: a request stored twice fails as well.
        return query.step() && query.integer(0) == 1;
    }

    RecordingDelegate m_delegate;
    AddFriendController* m_controller = nullptr;
};

TEST_F(AddFriendControllerTest, WithoutAskingSendsAtOnceAndReportsWhenTheOutcomeIsClosed) {
    AddFriendController* controller = makeController();
    controller->showConfirm(false);
    // Checked before any time passes: the request must already be running when showConfirm(false)
    // returns.
    EXPECT_NE(controller->getRunningRequest(), nullptr);
    EXPECT_TRUE(HLProgressHUD::shared()->isUp());
    pass(1.5);
    EXPECT_TRUE(isAskedOnServer(kStranger));
    EXPECT_EQ(boxTexts(), sorted({"好友申请已发送", "发送你的好友申请，请耐心等待对方的答复！", "OK"}));
    // The reply alone reports nothing; the delegate hears of it only once the player closes the
    // outcome box.
    EXPECT_EQ(m_delegate.done, 0);
    pressQueuedAlertButton();
    EXPECT_EQ(m_delegate.done, 1);
    EXPECT_EQ(queuedAlert(), nullptr);
}

TEST_F(AddFriendControllerTest, AskingFirstSendsOnlyOnOk) {
    AddFriendController* controller = makeController();
    controller->showConfirm(true);
    advance(0.5);
    // The question is on screen, but nothing has been sent yet.
    EXPECT_EQ(controller->getRunningRequest(), nullptr);
    EXPECT_EQ(boxTexts(), sorted({"发送好友申请", "确定要向他发送好友申请吗？", "OK", "Cancel"}));
    pressQueuedAlertButton();
    // ASSERT, because the rest of the test relies on this outcome box still being open when the
    // second controller asks.
    ASSERT_EQ(boxTexts(), sorted({"好友申请已发送", "发送你的好友申请，请耐心等待对方的答复！", "OK"}));
    EXPECT_TRUE(isAskedOnServer(kStranger));

    // Cancel asks nothing of the server and tells no one.
    AddFriendController* second = AddFriendController::create(controller->getRecord());
    // Its question queues behind the first controller's outcome box, so that box has to be closed
    // before this one can be answered.
    second->showConfirm(true);
    advance(0.5);
    pressQueuedAlertButton(); // the outcome of the first
    ASSERT_NE(queuedAlert(), nullptr);
    // Item 1 is Cancel; pressQueuedAlertButton() would have pressed OK.
    static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(1))->activate();
    pass(0.5);
    EXPECT_EQ(queuedAlert(), nullptr);
    // The one report comes from closing the first controller's outcome box above; the cancelled
    // question added none.
    EXPECT_EQ(m_delegate.done, 1);
}

// Refusals are outcomes: their box says why, and closing it ends the flow.
TEST_F(AddFriendControllerTest, RefusalsShowTheirStatusAndStillReport) {
    struct Case {
        const char* uid;
        // SQL run before the request, or null when the uid alone is enough to be refused.
        const char* setup;
        const char* message;
    } cases[] = {
        {"999999", nullptr, "用户不存在"},
        {kStranger, "UPDATE players SET friends_max = 0", "自己好友数已达到上限"},
        {"900002", "INSERT INTO friends (player_id, friend_uid, since) SELECT id, '900002', 0 FROM players",
         "已在你的好友列表中，请确认！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The rows are changed before openWorld(), so the world that receives the request already
        // holds them. With friends_max at 0, even an empty friend list is full.
        if (c.setup) {
            sql(c.setup);
            openWorld();
        }
        // Cleared for each case, so the 1 expected below belongs to this refusal and not to an
        // earlier one.
        m_delegate.done = 0;
        CC_SAFE_RELEASE_NULL(m_controller);
        makeController(c.uid)->showConfirm(false);
        pass(1.5);
        EXPECT_EQ(boxTexts(), sorted({"好友申请发送失败", c.message, "OK"}));
        pressQueuedAlertButton();
        EXPECT_EQ(m_delegate.done, 1);
    }
}

// A failed transfer leaves the caller's button to try again: nobody is told.
TEST_F(AddFriendControllerTest, AFailedTransferShowsTheNetworkErrorAndTellsNoOne) {
    // With the server stopped the transfer itself fails, unlike a refusal, which arrives as a
    // normal reply with a status.
    http->stop();
    AddFriendController* controller = makeController();
    controller->showConfirm(false);
    pass(1.5);
    const std::vector<std::string> texts = queuedAlertTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "网络错误"), texts.end());
    pressQueuedAlertButton();
    EXPECT_EQ(m_delegate.done, 0);
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());

    openWorld();
    // The same controller sends again, straight through send() without the question, which shows
    // that the failure left it usable.
    controller->send();
    pass(1.5);
    EXPECT_EQ(boxTexts(), sorted({"好友申请已发送", "发送你的好友申请，请耐心等待对方的答复！", "OK"}));
    pressQueuedAlertButton();
    EXPECT_EQ(m_delegate.done, 1);
}

TEST_F(AddFriendControllerTest, AReplyWithoutItsStatusIsNoSuccess) {
    // retCode 0 says the call went through, but retData has no status. A missing status must not
    // be read as 0, which would pass for success.
    JSONNode reply = *JSONNode::parse(R"({"retCode":0,"retData":{}})");
    // The reply is handed straight to onReply(), so no server takes part and the exact JSON is
    // under the test's control.
    makeController()->onReply(AddFriendController::kTagAdd, reply);
    advance(0.5);
    EXPECT_EQ(boxTexts(), sorted({"好友申请发送失败", "失败", "OK"}));
    pressQueuedAlertButton();
}

TEST_F(AddFriendControllerTest, AControllerThatGoesBeforeItsReplyIsNotCalled) {
    // An inner pool takes the autoreleased reference from create(). Once the fixture's own
    // reference is dropped, pop() removes the last one while the request is still under way.
    CCPoolManager::sharedPoolManager()->push();
    makeController()->showConfirm(false);
    CC_SAFE_RELEASE_NULL(m_controller);
    CCPoolManager::sharedPoolManager()->pop(); // the controller goes now
    // Long enough for the reply to come in, as in the tests above, but now there is no controller
    // to receive it.
    pass(1.5);
    EXPECT_EQ(queuedAlert(), nullptr);
    advance(1.5);
    // The progress display went up with the request and must still come down, although its
    // controller is gone.
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
}

} // namespace
