// The friend acts: a request waits for the simulated player's answer between
// logins, a request received is accepted with friend/add or refused with
// friend/delete, the friend limit refuses, the lists, the recommendations and
// the search; refused acts change nothing.
#include <algorithm>
#include <set>

#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"

using namespace gametest;

namespace {

// Acts are sent through the fixture's world, while sql() writes straight to its database to set up
// states that acts would reach slowly or by chance.
class FriendActsTest : public WorldTest {
protected:
    // The uid goes out as a JSON string, the form the friend acts expect; a test of a bare number
    // has to write its own params.
    int status(const char* name, const std::string& uid) {
        return static_cast<int>(act(name, R"({"frduid":")" + uid + R"("})").retData.find("status").asInt());
    }
    int friendsCount() { return static_cast<int>(user().find("userInfo_friendsCount").asInt()); }
    void sql(const std::string& statement) { GameStatement(*db, statement.c_str()).run(); }
    // Puts in a received request (outgoing 0) for each row of players, so it needs createPlayer
    // first: with no player the SELECT yields nothing and no request is stored.
    void invitedBy(const std::string& uid) {
        sql("INSERT INTO friend_requests (player_id, other_uid, outgoing, time) SELECT id, '" + uid +
            "', 0, 0 FROM players");
    }
    std::vector<std::string> uids(const JSONNode& list) {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.size(); ++i)
            out.push_back(list.at(i).find("UID").asString());
        return out;
    }
    // Keeps the order of the reply, so comparisons with it check order as well as content. The
    // list stands under "lst" unless another member is named, as friend/all needs with
    // "userFriends".
    std::vector<std::string> listed(const char* name, const char* member = "lst") {
        return uids(act(name).retData.find(member));
    }
    // Reading the counter is itself a login, with all that a login sets off, such as new requests
    // on a later day.
    long long inviterCount() {
        return act("user/login").retData.find("notice").find("userFriendInviterCount").asInt();
    }
    const std::string& sim(size_t i) { return shippedContent().players.at(i).uid; }
};

TEST_F(FriendActsTest, ARequestWaitsAndIsAnsweredBetweenLoginsBySeed) {
    createPlayer();
    std::vector<std::string> asked;
    for (size_t i = 0; i < 8; ++i) {
        ASSERT_EQ(status("friend/add", sim(i)), 0);
        asked.push_back(sim(i));
    }
    EXPECT_EQ(status("friend/add", sim(0)), -2); // asked already
    EXPECT_EQ(listed("friend/invitees"), asked);
    EXPECT_EQ(friendsCount(), 0);
    clock += 30; // too soon for an answer
    EXPECT_EQ(listed("friend/invitees"), asked);
    // 90 seconds have now passed since the requests. Time alone settles nothing that the test
    // looks at; the login that follows is what brings the answers in.
    clock += 60;
    act("user/login");
    std::vector<std::string> taken;
    // The expected friends are worked out with the world's own rule instead of a fixed list.
    // They're gathered in the order asked, which is the order friend/all must show.
    for (const std::string& uid : asked)
        if (GameWorld::simAcceptsRequest(16, 1, uid))
            taken.push_back(uid);
    ASSERT_FALSE(taken.empty());
    ASSERT_LT(taken.size(), asked.size()); // the seed both takes and refuses among these
    EXPECT_TRUE(listed("friend/invitees").empty());
    EXPECT_EQ(listed("friend/all", "userFriends"), taken);
    EXPECT_EQ(friendsCount(), static_cast<int>(taken.size()));
}

TEST_F(FriendActsTest, ARequestReceivedIsAcceptedOrRefusedAndTheCounterFollows) {
    createPlayer();
    invitedBy(sim(3));
    invitedBy(sim(4));
    EXPECT_EQ(inviterCount(), 2);
    EXPECT_EQ(listed("friend/inviters"), (std::vector<std::string>{sim(3), sim(4)}));
    // The same act that sends a request accepts one when the other player has asked first. The
    // reply carries the lowered counter, so it's read here without another login.
    const ActReply accepted = act("friend/add", R"({"frduid":")" + sim(3) + R"("})");
    EXPECT_EQ(accepted.retData.find("status").asInt(), 0);
    EXPECT_EQ(accepted.retData.find("notice").find("userFriendInviterCount").asInt(), 1);
    const ActReply refused = act("friend/delete", R"({"frduid":")" + sim(4) + R"("})");
    EXPECT_EQ(refused.retData.find("status").asInt(), 0);
    EXPECT_EQ(refused.retData.find("notice").find("userFriendInviterCount").asInt(), 0);
    EXPECT_EQ(listed("friend/all", "userFriends"), std::vector<std::string>{sim(3)});
    EXPECT_TRUE(listed("friend/inviters").empty());
}

TEST_F(FriendActsTest, DeleteEndsAFriendshipOnce) {
    createPlayer();
    // Makes the friendship directly, with no request or waiting involved.
    befriend(sim(0));
    EXPECT_EQ(friendsCount(), 1);
    EXPECT_EQ(status("friend/add", sim(0)), -6);
    EXPECT_EQ(status("friend/delete", sim(0)), 0);
    EXPECT_EQ(friendsCount(), 0);
    // Taken after the one delete that succeeds. The refusals below, and the user() call among
    // them, must leave the database exactly like this.
    const std::string before = snapshot(*db);
    EXPECT_EQ(status("friend/delete", sim(0)), -3); // nothing left to end
    EXPECT_EQ(status("friend/delete", "999999"), -1);
    EXPECT_EQ(status("friend/delete", user().find("UID").asString()), -1);
    // A uid sent as a number answers -3, unlike the unknown uid sent as text, which answers -1.
    EXPECT_EQ(act("friend/delete", R"({"frduid":7})").retData.find("status").asInt(), -3);
    EXPECT_EQ(snapshot(*db), before);
}

TEST_F(FriendActsTest, TheFriendLimitRefusesRequestsAndAcceptances) {
    createPlayer();
    befriend(sim(0));
    // Lowered only after the first friendship exists, so the player stands at 1 of 1 and has no
    // room left.
    sql("UPDATE players SET friends_max = 1");
    // Stored before the snapshot, so an acceptance that was refused but still used up the request
    // would show as a difference.
    invitedBy(sim(1));
    const std::string before = snapshot(*db);
    EXPECT_EQ(status("friend/add", sim(1)), -4); // accepting
    EXPECT_EQ(status("friend/add", sim(2)), -4); // asking
    EXPECT_EQ(snapshot(*db), before);
    EXPECT_EQ(user().find("userInfo_friendsCountMax").asInt(), 1);
}

TEST_F(FriendActsTest, RecommendationsAreUntiedPlayersNearThePlayersLevel) {
    createPlayer();
    befriend(sim(0));
    ASSERT_EQ(status("friend/add", sim(9)), 0); // level 8, near a new player
    const JSONNode list = act("friend/random", R"({"lv":1,"num":10})").retData.find("lst");
    ASSERT_EQ(list.size(), 10u);
    // Starting from 0 makes the first comparison also demand a level of at least 1, the level
    // asked for. After that each record must be as far away as the one before it or farther.
    int lastDistance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const JSONNode record = list.at(i);
        const std::string uid = record.find("UID").asString();
        EXPECT_NE(uid, sim(0));
        EXPECT_NE(uid, sim(9));
        const int distance = static_cast<int>(record.find("userInfo_Lv").asInt()) - 1;
        EXPECT_GE(distance, lastDistance) << uid;
        lastDistance = distance;
        for (const char* member : {"userInfo_Nick", "lastLogin_Time", "userInfo_friendsCount",
                                   "userInfo_friendsCountMax", "userInfo_headImg"})
            EXPECT_TRUE(record.has(member)) << member;
        // A recommended player must still have room for a friend.
        EXPECT_LT(record.find("userInfo_friendsCount").asInt(),
                  record.find("userInfo_friendsCountMax").asInt());
    }
    // Asking for 500 gives 20, so the act caps the count it's sent.
    EXPECT_EQ(act("friend/random", R"({"lv":1,"num":500})").retData.find("lst").size(), 20u);
}

TEST_F(FriendActsTest, SearchFindsOnePlayerByExactIdOrNickname) {
    createPlayer();
    struct Case {
        const char* params;
        std::vector<std::string> found;
    };
    // Half a nickname and the first digits of a uid find nobody. The quoted SQL must be taken as a
    // plain nickname that no one has, so it finds nobody instead of everybody.
    const Case cases[] = {
        {R"({"nick":"深海之歌","num":10})", {"900002"}},
        {R"({"UID":"900003","num":10})", {"900003"}},
        {R"({"nick":"深海","num":10})", {}},
        {R"({"UID":"9000","num":10})", {}},
        {R"({"nick":"' OR 1=1 --","num":10})", {}},
        {R"({"UID":"100001","num":10})", {}}, // oneself is nobody to befriend
    };
    for (const Case& c : cases) {
        const ActReply reply = act("friend/search", c.params);
        EXPECT_EQ(reply.retCode, 0) << c.params;
        EXPECT_EQ(uids(reply.retData.find("lst")), c.found) << c.params;
    }
}

TEST_F(FriendActsTest, SimulatedPlayersAskOnTheFirstLoginOfLaterDaysOnly) {
    createPlayer();
    // Moves the player on past the tutorial, during which nobody asks, as the next test shows.
    sql("UPDATE players SET mission_idx = 8");
    act("user/login");
    EXPECT_EQ(inviterCount(), 0); // not on the first day
    std::set<std::string> inviters;
    for (int day = 1; day <= 5; ++day) {
        clock += 86400;
        const long long count = inviterCount();
        EXPECT_EQ(inviterCount(), count); // a second login the same day adds none
        for (const std::string& uid : listed("friend/inviters"))
            inviters.insert(uid);
        // No request is answered in the loop, so they pile up from day to day. The set holds
        // everyone seen so far; it matches the counter only if nobody drops off the list and
        // nobody asks twice.
        EXPECT_EQ(static_cast<long long>(inviters.size()), count);
    }
    EXPECT_FALSE(inviters.empty());
    // An inviter is accepted like any other request.
    const std::string first = *inviters.begin();
    EXPECT_EQ(status("friend/add", first), 0);
    EXPECT_EQ(listed("friend/all", "userFriends"), std::vector<std::string>{first});
}

TEST_F(FriendActsTest, NobodyAsksWhileTheTutorialRuns) {
    createPlayer();
    for (int day = 1; day <= 5; ++day) {
        // The same five days as in the test above, but with the mission left where a new player
        // starts, so every login must count 0.
        clock += 86400;
        EXPECT_EQ(inviterCount(), 0);
    }
}

} // namespace
