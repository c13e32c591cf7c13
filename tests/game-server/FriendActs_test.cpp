// friend/delete: a friendship or a request taken away, and nothing changed
// when there is nothing to take.
#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"

using namespace gametest;

namespace {

class FriendActsTest : public WorldTest {
protected:
    int deleteStatus(const std::string& uid) {
        return static_cast<int>(
            act("friend/delete", R"({"frduid":")" + uid + R"("})").retData.find("status").asInt());
    }
    int friendsCount() { return static_cast<int>(user().find("userInfo_friendsCount").asInt()); }
};

TEST_F(FriendActsTest, DeleteEndsAFriendshipOnce) {
    createPlayer();
    const std::string sim = shippedContent().players.front().uid;
    ASSERT_EQ(act("friend/add", R"({"frduid":")" + sim + R"("})").retData.find("status").asInt(), 0);
    EXPECT_EQ(friendsCount(), 1);
    EXPECT_EQ(deleteStatus(sim), 0);
    EXPECT_EQ(friendsCount(), 0);
    const std::string before = snapshot(*db);
    EXPECT_EQ(deleteStatus(sim), -3); // nothing left to end
    EXPECT_EQ(deleteStatus("999999"), -1);
    EXPECT_EQ(deleteStatus(user().find("UID").asString()), -1);
    EXPECT_EQ(act("friend/delete", R"({"frduid":7})").retData.find("status").asInt(), -3);
    EXPECT_EQ(snapshot(*db), before);
}

TEST_F(FriendActsTest, DeleteRefusesARequestReceived) {
    createPlayer();
    const std::string sim = shippedContent().players.back().uid;
    {
        GameStatement invite(*db, "INSERT INTO friend_requests (player_id, other_uid, outgoing, time) "
                                  "SELECT id, ?, 0, 0 FROM players");
        invite.bind(1, sim).run();
    }
    open();
    EXPECT_EQ(act("user/login").retData.find("notice").find("userFriendInviterCount").asInt(), 1);
    EXPECT_EQ(deleteStatus(sim), 0);
    EXPECT_EQ(act("user/login").retData.find("notice").find("userFriendInviterCount").asInt(), 0);
    EXPECT_EQ(friendsCount(), 0);
}

} // namespace
