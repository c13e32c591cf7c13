// user/delete and user/setGiftUid: a removed player's world is gone and the
// device's next login makes a new player with a new ID; a referrer is named
// once, never oneself or an unknown ID, and both players get the reward gift.
#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"

using namespace gametest;

namespace {

class AccountActsTest : public WorldTest {
protected:
    int referrerStatus(const std::string& params, const std::string& uuid = "p1") {
        const ActReply reply = act("user/setGiftUid", params, uuid);
        EXPECT_EQ(reply.retCode, 0);
        return static_cast<int>(reply.retData.find("status").asInt());
    }
    long long count(const std::string& sql) {
        GameStatement query(*db, sql.c_str());
        return query.step() ? query.integer(0) : -1;
    }
    long long referralGifts(const std::string& uid) {
        GameStatement query(*db, "SELECT COUNT(*) FROM gifts JOIN players ON players.id = gifts.player_id "
                                 "WHERE players.uid = ? AND kind = 'card' AND val = 244 AND taken = 0");
        query.bind(1, uid);
        return query.step() ? query.integer(0) : -1;
    }
};

TEST_F(AccountActsTest, DeleteRemovesThePlayersWorldAndTheNextLoginMakesANewPlayer) {
    createPlayer();
    createPlayer("p2");
    const std::string oldUid = user().find("UID").asString();
    ASSERT_EQ(act("friend/add", R"({"frduid":")" + shippedContent().players.front().uid + R"("})")
                  .retData.find("status")
                  .asInt(),
              0);
    ASSERT_GT(
        count("SELECT COUNT(*) FROM cards WHERE player_id = (SELECT id FROM players WHERE uuid = 'p1')"), 0);

    const ActReply removed = act("user/delete");
    EXPECT_EQ(removed.retCode, 0);
    EXPECT_EQ(removed.retData.find("status").asInt(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM players WHERE uuid = 'p1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE player_id NOT IN (SELECT id FROM players)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM friends WHERE player_id NOT IN (SELECT id FROM players)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM players WHERE uuid = 'p2'"), 1) << "another player is left alone";

    // Nothing but a login is answered for a device without a player.
    EXPECT_EQ(act("user/delete").retCode, -6);
    const JSONNode fresh = user();
    EXPECT_EQ(fresh.find("userInfo_Nick").asString(), "");
    EXPECT_EQ(fresh.find("userInfo_Class").asInt(), 0);
    EXPECT_NE(fresh.find("UID").asString(), oldUid);
    // Also when the removed player was the newest one.
    ASSERT_EQ(act("user/delete").retData.find("status").asInt(), 0);
    EXPECT_NE(user().find("UID").asString(), fresh.find("UID").asString());
}

TEST_F(AccountActsTest, AReferrerIsNamedOnceAndBothPlayersGetTheGift) {
    createPlayer();
    createPlayer("p2");
    const std::string referrer = user("p2").find("UID").asString();
    const std::string own = user().find("UID").asString();
    EXPECT_EQ(user().find("regGift_uid").asString(), "0");

    const std::string before = snapshot(*db);
    struct Case {
        std::string params;
        int status;
    };
    const Case refused[] = {
        {R"({"giftUid":")" + own + R"("})", -2},                  // one's own ID
        {R"({"giftUid":"987654321"})", -1},                       // nobody's
        {R"({"giftUid":"12ab"})", -1},                            // not digits
        {R"({"giftUid":""})", -1},                                // empty
        {R"({"giftUid":)" + referrer + "}", -1},                  // a number, not a text
        {R"({})", -1},                                            // missing
        {R"({"giftUid":")" + std::string(40, '1') + R"("})", -1}, // too long
    };
    for (const Case& c : refused)
        EXPECT_EQ(referrerStatus(c.params), c.status) << c.params;
    EXPECT_EQ(snapshot(*db), before) << "a refusal changes nothing";
    // The day's own gift waits already (the gift box's daily system gift).
    const int waiting = act("user/login").retData.find("notice").find("userGiftCount").asInt();

    const ActReply accepted = act("user/setGiftUid", R"({"giftUid":")" + referrer + R"("})");
    ASSERT_EQ(accepted.retData.find("status").asInt(), 0);
    EXPECT_EQ(accepted.retData.find("userData").find("regGift_uid").asString(), referrer);
    EXPECT_EQ(referralGifts(own), 1);
    EXPECT_EQ(referralGifts(referrer), 1);
    EXPECT_EQ(user("p2").find("regGift_num").asInt(), 1);
    EXPECT_EQ(act("user/login").retData.find("notice").find("userGiftCount").asInt(), waiting + 1);

    // A second time, even another referrer: refused.
    EXPECT_EQ(referrerStatus(R"({"giftUid":")" + referrer + R"("})"), -3);
    EXPECT_EQ(referrerStatus(R"({"giftUid":")" + shippedContent().players.front().uid + R"("})"), -3);
    EXPECT_EQ(referralGifts(own), 1);
}

TEST_F(AccountActsTest, ASimulatedPlayerMayBeTheReferrer) {
    createPlayer();
    const std::string sim = shippedContent().players.front().uid;
    EXPECT_EQ(referrerStatus(R"({"giftUid":")" + sim + R"("})"), 0);
    EXPECT_EQ(user().find("regGift_uid").asString(), sim);
    EXPECT_EQ(referralGifts(user().find("UID").asString()), 1);
}

} // namespace
