// The friend acts as the social screens send them: "frduid" as text, the
// caller's tag back with the reply, the server's answer.
#include "common/pages/NavigatorView.h"
#include "engine/nodes/CCScene.h"
#include "net/http/CurlSharedDelegate.h"
#include "game/social/FriendRequests.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace {

struct ReplyRecorder : CurlHttpDelegate {
    void onReply(int tag, JSONNode& root) override {
        // Keeps only the tag and the status, as plain ints, so a whole run can be compared with
        // one list.
        replies.push_back({tag, static_cast<int>(root.find("retData").find("status").asInt())});
    }
    std::vector<std::pair<int, int>> replies;
};

class FriendRequestsTest : public missionpages::MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        logInClient();
        show(CCScene::node());
    }
};

TEST_F(FriendRequestsTest, AddThenDeleteComeBackWithTheirTagsAndStatuses) {
    ReplyRecorder recorder;
    sendFriendAdd("900004", &recorder, 103);
    // Each reply is awaited before the next call: the delete needs the finished add, and the
    // recorded order stays fixed.
    ASSERT_TRUE(awaitServer());
    sendFriendDelete("900004", &recorder, 102);
    ASSERT_TRUE(awaitServer());
    sendFriendDelete("900004", &recorder, 100);
    ASSERT_TRUE(awaitServer());
    // The same delete is sent twice. The first removes the entry and gets 0; the second finds
    // nothing left and gets -3.
    EXPECT_EQ(recorder.replies, (std::vector<std::pair<int, int>>{{103, 0}, {102, 0}, {100, -3}}));
}

} // namespace
