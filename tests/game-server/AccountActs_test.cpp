// user/delete and user/setGiftUid: a removed player's world is gone and the
// device's next login makes a new player with a new ID; a referrer is named
// once, never oneself or an unknown ID, and both players get the reward gift;
// the inviter's reward tiers reach the gift box as the invitees (real players
// and simulated ones) reach them.
#include <string>
#include <vector>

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

// The reward tiers of the shipped content (invitees: what), each a gift once.
TEST_F(AccountActsTest, InviteesBringTheInviterEachRewardTierOnce) {
    auto inviteGifts = [this](const std::string& uuid) {
        std::vector<std::string> found;
        GameStatement query(*db, "SELECT kind, val FROM gifts JOIN players ON players.id = gifts.player_id "
                                 "WHERE players.uuid = ? AND gifts.title = '邀请奖励' ORDER BY gifts.id");
        query.bind(1, uuid);
        while (query.step())
            found.push_back(query.text(0) + " " + std::to_string(query.integer(1)));
        return found;
    };
    const std::vector<std::string> tiers = {"coins 3000", "gems 5", "card 21", "gems 10", "card 22"};
    const int reachedAt[] = {1, 5, 10, 15, 20};
    auto tiersFor = [&](long long invitees) {
        std::vector<std::string> due;
        for (size_t i = 0; i < tiers.size(); ++i)
            if (reachedAt[i] <= invitees)
                due.push_back(tiers[i]);
        return due;
    };

    createPlayer("p1");
    createPlayer("p2");
    const std::string inviter = user("p1").find("UID").asString();
    EXPECT_TRUE(inviteGifts("p1").empty());
    ASSERT_EQ(referrerStatus(R"({"giftUid":")" + inviter + R"("})", "p2"), 0);
    EXPECT_EQ(inviteGifts("p1"), tiersFor(1)) << "a real player named the inviter";
    EXPECT_TRUE(inviteGifts("p2").empty());

    // Simulated players name the inviter only from a later day on, once the
    // tutorial is over, a few a day; the tiers follow, each once.
    db->exec("UPDATE players SET mission_idx = 8");
    EXPECT_EQ(user("p1").find("regGift_num").asInt(), 1) << "not on the day the player was made";
    long long invitees = 1;
    int days = 0;
    while (invitees < 20 && days < 400) {
        clock += 86400;
        ++days;
        invitees = user("p1").find("regGift_num").asInt();
        ASSERT_EQ(user("p1").find("regGift_num").asInt(), invitees) << "once a day";
        ASSERT_EQ(inviteGifts("p1"), tiersFor(invitees)) << "day " << days << ", " << invitees << " invitees";
    }
    EXPECT_GE(invitees, 20);
    EXPECT_GT(days, 5) << "a few a day, not all at once";
    EXPECT_EQ(count("SELECT COUNT(*) FROM sim_invitees"), invitees - 1);
}

} // namespace
