// user/setTeam: the five slots stored on the cards, refused whole when a rule
// is broken.
#include "tests/game-server/GameServerTestSupport.h"

namespace {

using gametest::WorldTest;

class SetTeamActTest : public WorldTest {
protected:
    // Spare cards outside the team: kind 1 (COST 2) as 900 and 901, kind 3
    // (COST 7) as 902.
    void addSpareCards() {
        GameStatement(*db, "INSERT INTO cards (player_id, card_index, card_id, level, got_time) "
                           "VALUES (1, 900, 1, 1, 0), (1, 901, 1, 1, 0), (1, 902, 3, 1, 0)")
            .run();
    }
    static int status(const ActReply& reply) {
        return static_cast<int>(reply.retData.find("status").asInt());
    }
    // The team as the login's card list carries it: slot -> card_index, "-1" empty.
    std::vector<std::string> loggedInTeam() {
        std::vector<std::string> team(5, "-1");
        const JSONNode bag = userCards();
        for (size_t i = 0; i < bag.size(); ++i) {
            const JSONNode slot = bag.at(i).find("teamIdx");
            if (slot.exists() && slot.asInt() >= 0 && slot.asInt() < 5)
                team[static_cast<size_t>(slot.asInt())] =
                    std::to_string(bag.at(i).find("card_index").asInt());
        }
        return team;
    }
    static std::string members(const std::vector<std::string>& team) {
        std::string out = R"({"members":[)";
        for (size_t i = 0; i < team.size(); ++i)
            out += (i ? ",\"" : "\"") + team[i] + "\"";
        return out + "]}";
    }
};

TEST_F(SetTeamActTest, StoresTheSlotsForTheNextLogin) {
    createPlayer();
    addSpareCards();
    const std::vector<std::string> starters = loggedInTeam();
    ASSERT_NE(starters[0], "-1");
    // The second starter leaves, a spare takes slot 3, slot 1 empties.
    const std::vector<std::string> wanted = {starters[0], "-1", "900", "-1", "901"};
    const ActReply reply = act("user/setTeam", members(wanted));
    ASSERT_EQ(reply.retCode, 0);
    ASSERT_EQ(status(reply), 0) << reply.retData.write();
    EXPECT_EQ(loggedInTeam(), wanted);
    // The player record's team follows, the leader first.
    const JSONNode team = user().find("userInfo_Team");
    ASSERT_EQ(team.size(), 3u);
    EXPECT_EQ(std::to_string(team.at(0).find("card_index").asInt()), starters[0]);
    // Kept over a restart of the server.
    open();
    EXPECT_EQ(loggedInTeam(), wanted);
}

// Each refusal answers its status and leaves the team as it was.
TEST_F(SetTeamActTest, RefusalsLeaveTheTeamAsItWas) {
    createPlayer();
    addSpareCards();
    const std::vector<std::string> before = loggedInTeam();
    const std::string leader = before[0];
    // Level 1: a COST limit of 20; the starters and 902 pass it with 903's kind 3.
    GameStatement(*db, "INSERT INTO cards (player_id, card_index, card_id, level, got_time) "
                       "VALUES (1, 903, 3, 1, 0), (1, 904, 3, 1, 0)")
        .run();
    struct Case {
        const char* what;
        std::string params;
        int status;
    };
    const Case cases[] = {
        {"no members", R"({})", -1},
        {"members not a list", R"({"members":"1,2"})", -1},
        {"an index as a number", R"({"members":[)" + leader + R"(,"-1","-1","-1","-1"]})", -1},
        {"an index with a sign", members({leader, "+900", "-1", "-1", "-1"}), -1},
        {"an empty text", members({leader, "", "-1", "-1", "-1"}), -1},
        {"a card named twice", members({leader, "900", "900", "-1", "-1"}), -1},
        {"a card the player does not own", members({leader, "12345", "-1", "-1", "-1"}), -2},
        {"over the COST limit", members({leader, "902", "903", "904", "-1"}), -3},
        {"no leader", members({"-1", "900", "-1", "-1", "-1"}), -4},
        {"four members", members({leader, "900", "-1", "-1"}), -5},
        {"six members", members({leader, "900", "-1", "-1", "-1", "-1"}), -5},
        {"params not an object", R"(["1"])", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ActReply reply = act("user/setTeam", c.params);
        EXPECT_EQ(reply.retCode, 0);
        EXPECT_EQ(status(reply), c.status) << reply.retData.write();
        EXPECT_EQ(loggedInTeam(), before);
    }
}

// The limit grows with the level: a COST exactly at it is taken.
TEST_F(SetTeamActTest, ACostEqualToTheLimitIsTaken) {
    createPlayer();
    GameStatement(*db, "DELETE FROM cards").run();
    // Kinds 3 (COST 7) x 2 and 2 (COST 4) x 1 and 1 (COST 2) = 20, level 1's limit.
    GameStatement(*db, "INSERT INTO cards (player_id, card_index, card_id, level, got_time) VALUES "
                       "(1, 1, 3, 1, 0), (1, 2, 3, 1, 0), (1, 3, 2, 1, 0), (1, 4, 1, 1, 0), (1, 5, 1, 1, 0)")
        .run();
    EXPECT_EQ(status(act("user/setTeam", members({"1", "2", "3", "4", "-1"}))), 0);
    EXPECT_EQ(status(act("user/setTeam", members({"1", "2", "3", "4", "5"}))), -3);
    GameStatement(*db, "UPDATE players SET level = 2").run();
    EXPECT_EQ(status(act("user/setTeam", members({"1", "2", "3", "4", "5"}))), 0);
}

} // namespace
