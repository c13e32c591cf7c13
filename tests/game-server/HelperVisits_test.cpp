// The login's helper record: other players borrow the player's leader while
// the player is away, decided by the world's seed, and their points come in.
#include <ctime>

#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"

using namespace gametest;

namespace {

class HelperVisitsTest : public WorldTest {
protected:
    // A player past the tutorial, logged in once at the test's clock.
    void createFinishedPlayer(const std::string& uuid = "p1") {
        createPlayer(uuid);
        db->exec("UPDATE players SET mission_idx = 8");
        ASSERT_EQ(act("user/login", "null", uuid).retCode, 0);
    }
    JSONNode loginRecord(const std::string& uuid = "p1") {
        return act("user/login", "null", uuid).retData.find("helperPT");
    }
    static long long count(const JSONNode& record) {
        return record.find("friendPTCount").asInt() + record.find("strangerPTCount").asInt();
    }
    static long long points(const JSONNode& record) {
        return record.find("friendPT").asInt() + record.find("strangerPT").asInt();
    }
};

TEST_F(HelperVisitsTest, HelpsWhileAwayBringTheirPointsOnce) {
    // From 01:00 to 22:00 of one local day: no new day's login reward.
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 1;
    local.tm_isdst = -1;
    clock = std::mktime(&local);
    createFinishedPlayer();
    const long long before = user().find("userInfo_ptVal").asInt();
    clock += 21 * 3600;
    const JSONNode record = loginRecord();
    ASSERT_GT(count(record), 0) << "a day away: some player borrowed the leader";
    const LoginSpec& login = shippedContent().login;
    EXPECT_EQ(record.find("friendPT").asInt(),
              record.find("friendPTCount").asInt() * login.helperFriendPoints);
    EXPECT_EQ(record.find("strangerPT").asInt(),
              record.find("strangerPTCount").asInt() * login.helperStrangerPoints);
    EXPECT_EQ(user().find("userInfo_ptVal").asInt(), before + points(record));

    const JSONNode again = loginRecord();
    EXPECT_EQ(count(again), 0) << "no time away, no helps";
    EXPECT_EQ(points(again), 0);
}

TEST_F(HelperVisitsTest, TheSameSeedGivesTheSameHelps) {
    createFinishedPlayer();
    // A friend's help is counted as a friend's.
    for (const SimPlayer& other : shippedContent().players)
        befriend(other.uid);
    clock += 30 * 3600; // longer than a day counts as a day
    const JSONNode first = loginRecord();
    EXPECT_GT(first.find("friendPTCount").asInt(), 0);

    // The same world again, from the same seed and the same acts.
    clock -= 30 * 3600;
    world.reset();
    db.reset();
    std::filesystem::remove(folder.path + "/game.db");
    open();
    createFinishedPlayer();
    for (const SimPlayer& other : shippedContent().players)
        befriend(other.uid);
    clock += 30 * 3600;
    EXPECT_EQ(loginRecord().write(), first.write());
}

TEST_F(HelperVisitsTest, NobodyBorrowsFromAPlayerInTheTutorialOrOnTheFirstLogin) {
    const JSONNode fresh = act("user/login").retData.find("helperPT");
    EXPECT_EQ(count(fresh), 0);
    createPlayer(); // tutorial step 0
    clock += 24 * 3600;
    EXPECT_EQ(count(loginRecord()), 0);
}

TEST_F(HelperVisitsTest, NoticeCountersCountWhatWaits) {
    createFinishedPlayer();
    const JSONNode before = act("user/login").retData.find("notice"); // the day's own gift among them
    db->exec("INSERT INTO gifts (player_id, kind, val, time, taken) SELECT id, 'coin', 5, 0, 0 FROM players");
    db->exec("INSERT INTO gifts (player_id, kind, val, time, taken) SELECT id, 'coin', 5, 0, 1 FROM players");
    db->exec("INSERT INTO notes (player_id, from_uid, text, time, unread) SELECT id, 'x', 'hi', 0, 1 FROM "
             "players");
    db->exec("INSERT INTO notes (player_id, from_uid, text, time, unread) SELECT id, 'x', 'old', 0, 0 FROM "
             "players");
    db->exec("INSERT INTO notes (player_id, from_uid, text, time, unread, board_uid) "
             "SELECT id, 'x', 'theirs', 0, 1, '900001' FROM players");
    const JSONNode notice = act("user/login").retData.find("notice");
    EXPECT_EQ(notice.find("userGiftCount").asInt(), before.find("userGiftCount").asInt() + 1)
        << "a taken gift waits no more";
    EXPECT_EQ(notice.find("userNoteCount").asInt(), before.find("userNoteCount").asInt() + 1)
        << "only unread notes on the player's own board";
    EXPECT_EQ(notice.find("userFriendInviterCount").asInt(), 0);
}

} // namespace
