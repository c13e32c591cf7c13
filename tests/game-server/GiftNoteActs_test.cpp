// The gift box and the message boards on the server: gifts the world makes
// (once each), collecting each kind once, a full warehouse, notes on the own
// and a friend's board, the unread count, bounds and refusals that change
// nothing.
#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"

using namespace gametest;

namespace {

// Tests here send requests through act() and then check the reply, the player's record or the raw
// tables. Mail gets in by two ways: the server makes it when a login or a listing finds a new day
// on the shared test clock, or a test inserts rows straight into the database. Most tests
// therefore call clearMail() after createPlayer(), so that the day's own gift does not disturb
// their counts. Refusals are proved by taking snapshot() before and after, which means that
// anything a test sets up must be in place before the first snapshot.
class GiftNoteActsTest : public WorldTest {
protected:
    // Listing is not a pure read: once the clock has passed into a new day, this call brings that
    // day's gift without a login. Gift pages count from 1, unlike the notes' pages below, which
    // start at 0.
    JSONNode gifts() {
        ActReply reply = act("gift/getMyGifts", R"({"pagenum":1,"pagelength":10000})");
        EXPECT_EQ(reply.retCode, 0);
        return reply.retData.find("giftsData").find("result_data");
    }
    // Puts a waiting gift in the table without the server's part in it. The player p1 must exist
    // already: otherwise the SELECT finds no row, nothing is inserted and the returned id is not
    // this gift's. For a card gift, amount is the card's kind and not a number of cards.
    long long giveGift(const std::string& kind, long long amount) {
        GameStatement add(*db, "INSERT INTO gifts (player_id, kind, val, text, time, title) "
                               "SELECT id, ?, ?, 'words', 1, 'title' FROM players WHERE uuid = 'p1'");
        add.bind(1, kind).bind(2, amount).run();
        return db->lastInsertId();
    }
    ActReply award(long long id) {
        return act("gift/awardMyGifts", R"({"giftid":)" + std::to_string(id) + "}");
    }
    // A gift no longer waiting: collected as a kind that gives nothing.
    void expectNothingGiven(const ActReply& reply) {
        EXPECT_EQ(reply.retCode, 0);
        EXPECT_EQ(reply.retData.find("status").asInt(), 0);
        EXPECT_EQ(reply.retData.find("other").find("gifttype").asString(), "none");
        EXPECT_FALSE(reply.retData.has("bagsData"));
    }
    // Opening the board with setRead 1 marks its notes as read; 0 lists them and leaves the unread
    // count as it was.
    JSONNode myNotes(int setRead = 1) {
        return act("notes/getMyNotes",
                   R"({"pagenum":0,"pagelength":50,"setReaded":)" + std::to_string(setRead) + "}")
            .retData.find("notesData")
            .find("result_data");
    }
    // The return code is checked here so that a refused board cannot pass for an empty one.
    JSONNode friendNotes(const std::string& uid) {
        ActReply reply =
            act("notes/getFrdNotes", R"({"pagenum":0,"pagelength":50,"frduid":")" + uid + R"("})");
        EXPECT_EQ(reply.retCode, 0);
        return reply.retData.find("notesData").find("result_data");
    }
    // The body is pasted into the JSON as it is, so it must hold no quotes or backslashes. Without
    // touid the key is left out and the note goes to the own board. The closing brace comes last:
    // body hi for 7 gives {"data":{"title":"","body":"hi"},"touid":"7"}.
    ActReply addNote(const std::string& body, const std::string& touid = "") {
        std::string params = R"({"data":{"title":"","body":")" + body + R"("})";
        if (!touid.empty())
            params += R"(,"touid":")" + touid + R"(")";
        return act("notes/addNotes", params + "}");
    }
    // This is a real login, so it also does what a login does at the present clock, such as
    // bringing a new day's gift.
    long long noticeCount(const char* key) {
        return act("user/login").retData.find("notice").find(key).asInt();
    }
    // The record in mail_delivered stays, so mail already handed out is not made again. A test
    // that wants the same days once more must empty that table too.
    void clearMail() {
        db->exec("DELETE FROM gifts");
        db->exec("DELETE FROM notes");
    }
};

TEST_F(GiftNoteActsTest, ADaysSystemGiftComesOnceAndIsCollectedOnce) {
    createPlayer();
    JSONNode list = gifts();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(noticeCount("userGiftCount"), 1);
    EXPECT_EQ(gifts().size(), 1u); // the same day brings nothing more
    const JSONNode gift = list.at(0);
    EXPECT_EQ(gift.find("title").asString(), "每日礼物");
    EXPECT_EQ(gift.find("giftWords").asString(), "今天的礼物：500金币，记得每天来收取哦！")
        << "what it holds";
    // The test's clock stands still between requests, so the time can be compared exactly.
    EXPECT_EQ(gift.find("createTime").asInt(), clock);
    ActReply taken = award(gift.find("id").asInt());
    EXPECT_EQ(taken.retData.find("status").asInt(), 0);
    // Read after the first collection, so the comparison below shows that the second one adds
    // nothing.
    const long long coins = user().find("userInfo_Coins").asInt();
    expectNothingGiven(award(gift.find("id").asInt()));
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins);
    EXPECT_EQ(gifts().size(), 0u);
    EXPECT_EQ(noticeCount("userGiftCount"), 0);
    clock += 86400;
    EXPECT_EQ(gifts().size(), 1u); // the next day's
}

// The day's gifts take turns from the world's first day: a new world brings
// the same ones on its first days whatever the calendar says.
TEST_F(GiftNoteActsTest, TheDaysGiftsTakeTurnsFromTheWorldsFirstDay) {
    const long long start = clock;
    // Five days for four kinds: the fifth brings coins again and shows that the turn starts over.
    const std::vector<std::string> turns = {"coins", "pt", "exp", "gems", "coins"};
    for (long long made = 0; made < 4; ++made) {
        SCOPED_TRACE("a world made " + std::to_string(made) + " days on");
        // Starting worlds on four consecutive days covers a whole turn. If the calendar chose the
        // kind, the worlds made 1, 2 and 3 days on would begin with something other than coins.
        openFresh(start + made * 86400);
        createPlayer();
        for (const std::string& kind : turns) {
            act("user/login");
            // The newest row is the gift this login has just made; earlier days' gifts are still
            // in the table.
            GameStatement gift(*db, "SELECT kind FROM gifts ORDER BY id DESC");
            ASSERT_TRUE(gift.step());
            EXPECT_EQ(gift.text(0), kind);
            clock += 86400;
        }
    }
}

TEST_F(GiftNoteActsTest, EachKindAddsItsAmount) {
    createPlayer();
    clearMail();
    // amountKey is where the reply tells the amount, recordKey where the player's record keeps the
    // total. The spelling add_icons is the key the reply uses for coins.
    struct Case {
        const char* kind;
        long long amount;
        const char* amountKey;
        const char* recordKey;
    };
    const Case cases[] = {
        {"coins", 500, "add_icons", "userInfo_Coins"},
        {"gems", 3, "add_gems", "userInfo_Gems"},
        {"exp", 40, "add_exp", "userInfo_Exp"},
        {"pt", 20, "add_pt", "userInfo_ptVal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const long long before = user().find(c.recordKey).asInt();
        ActReply reply = award(giveGift(c.kind, c.amount));
        ASSERT_EQ(reply.retData.find("status").asInt(), 0);
        const JSONNode other = reply.retData.find("other");
        EXPECT_EQ(other.find("gifttype").asString(), c.kind);
        EXPECT_EQ(other.find(c.amountKey).asInt(), c.amount);
        EXPECT_EQ(user().find(c.recordKey).asInt(), before + c.amount);
        EXPECT_FALSE(reply.retData.has("bagsData"));
    }
}

TEST_F(GiftNoteActsTest, ACardGiftNeedsRoomInTheWarehouse) {
    createPlayer();
    clearMail();
    const long long id = giveGift("card", 7);
    const size_t owned = userCards().size();
    // The limit equals the cards owned, so there is no room at all; one more, further down, is
    // just enough for the gift.
    db->exec(("UPDATE players SET bag_max = " + std::to_string(owned)).c_str());
    const std::string before = snapshot(*db);
    // Any non-zero status: the game keeps the gift and shows the full warehouse.
    EXPECT_EQ(award(id).retData.find("status").asInt(), 1);
    EXPECT_EQ(snapshot(*db), before);
    db->exec(("UPDATE players SET bag_max = " + std::to_string(owned + 1)).c_str());
    ActReply reply = award(id);
    ASSERT_EQ(reply.retData.find("status").asInt(), 0);
    EXPECT_EQ(reply.retData.find("other").find("gifttype").asString(), "card");
    // The reply carries the whole warehouse with the new card in it, not the new card alone.
    EXPECT_EQ(reply.retData.find("bagsData").size(), owned + 1);
}

TEST_F(GiftNoteActsTest, BadGiftRequestsChangeNothing) {
    createPlayer();
    createPlayer("p2");
    act("user/login", "null", "p2"); // brings p2 the day's gift
    const std::string before = snapshot(*db);
    // A broken request is refused in the envelope: no status, which the game
    // would take for a full warehouse.
    EXPECT_EQ(act("gift/awardMyGifts", R"({"giftid":"1"})").retCode, -1);
    EXPECT_EQ(act("gift/awardMyGifts", "{}").retCode, -1);
    // An id that matches no gift is no error: it is answered like a gift already collected.
    expectNothingGiven(award(987654));
    EXPECT_EQ(act("gift/getMyGifts", R"({"pagenum":0,"pagelength":10})").retCode, -1);
    // Another player's gift is not this one's to take.
    GameStatement theirs(*db,
                         "SELECT g.id FROM gifts g JOIN players p ON p.id = g.player_id WHERE p.uuid = 'p2'");
    ASSERT_TRUE(theirs.step());
    expectNothingGiven(award(theirs.integer(0)));
    EXPECT_EQ(snapshot(*db), before);
    // A card kind the content does not have gives nothing, and stays.
    const long long unknown = giveGift("card", 99999);
    // A second snapshot is needed because giveGift itself has changed the database.
    const std::string withUnknown = snapshot(*db);
    expectNothingGiven(award(unknown));
    EXPECT_EQ(snapshot(*db), withUnknown);
}

TEST_F(GiftNoteActsTest, NotesOnTheOwnBoardAreReadWhenTheBoardIsOpened) {
    createPlayer();
    clearMail();
    const std::string sim = shippedContent().players.front().uid;
    // An empty board_uid means the player's own board. The SELECT has no WHERE and would write one
    // note per player, which is one here.
    db->exec(("INSERT INTO notes (player_id, from_uid, text, time, board_uid, unread) SELECT id, '" + sim +
              "', '你好', 5, '', 1 FROM players")
                 .c_str());
    EXPECT_EQ(noticeCount("userNoteCount"), 1);
    JSONNode notes = myNotes(0);
    EXPECT_EQ(noticeCount("userNoteCount"), 1);
    notes = myNotes(1);
    EXPECT_EQ(noticeCount("userNoteCount"), 0);
    ASSERT_EQ(notes.size(), 1u);
    const JSONNode note = notes.at(0);
    EXPECT_EQ(note.find("fromUserId").asString(), sim);
    EXPECT_EQ(note.find("userInfo_Nick").asString(), shippedContent().players.front().nick);
    EXPECT_TRUE(note.find("userInfo_headImg").find("cardData").has("attrNo"));
    EXPECT_EQ(note.find("body").asString(), "你好");
    EXPECT_EQ(note.find("createTime").asInt(), 5);

    // The player's own note on the own board, newest first, then deleted.
    ActReply added = addNote("mine");
    ASSERT_EQ(added.retData.find("status").asInt(), 0);
    const JSONNode mine = added.retData.find("notesData");
    EXPECT_EQ(mine.find("userInfo_Nick").asString(), "测试者");
    EXPECT_EQ(myNotes().at(0).find("id").asString(), mine.find("id").asString());
    // The id 999999 belongs to no note; it neither fails the request nor keeps the other id from
    // being deleted.
    ActReply deleted =
        act("notes/delMyNotes", R"({"notesid":[")" + mine.find("id").asString() + R"(","999999"]})");
    EXPECT_EQ(deleted.retCode, 0);
    EXPECT_EQ(myNotes().size(), 1u);
}

TEST_F(GiftNoteActsTest, NotesGoOnlyToFriendsBoardsWithinTheBound) {
    createPlayer();
    clearMail();
    const std::string sim = shippedContent().players.front().uid;
    const std::string before = snapshot(*db);
    EXPECT_EQ(addNote("hello", sim).retData.find("status").asInt(), -2);
    EXPECT_EQ(addNote("   ").retData.find("status").asInt(), -1);
    // One letter over the bound of 80.
    EXPECT_EQ(addNote(std::string(81, 'a')).retData.find("status").asInt(), -3);
    EXPECT_EQ(act("notes/addNotes", R"({"data":"x"})").retData.find("status").asInt(), -1);
    EXPECT_EQ(act("notes/delMyNotes", R"({"notesid":"1"})").retCode, -1);
    EXPECT_EQ(act("notes/delMyNotes", R"({"notesid":["1 OR 1=1"]})").retCode, -1);
    EXPECT_EQ(act("notes/getFrdNotes", R"({"pagenum":0,"pagelength":50,"frduid":"123"})").retCode, -1);
    EXPECT_EQ(snapshot(*db), before);

    befriend(sim);
    std::string eighty;
    // Forty characters of three bytes each in UTF-8 make 120 bytes, so a bound of 80 counted in
    // bytes would refuse this note.
    for (int i = 0; i < 40; ++i)
        eighty += "字";
    ASSERT_EQ(addNote(eighty, sim).retData.find("status").asInt(), 0);
    ASSERT_EQ(addNote("<b>hi</b>", sim).retData.find("status").asInt(), 0);
    JSONNode board = friendNotes(sim);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board.at(1).find("body").asString(), eighty);
    EXPECT_EQ(board.at(0).find("body").asString(), "<b>hi</b>"); // kept as the text it is
    // A board can be read without being its owner's friend; this one is simply empty.
    EXPECT_EQ(friendNotes(shippedContent().players.back().uid).size(), 0u);
    // Another's board is not the player's to delete from.
    EXPECT_EQ(
        act("notes/delMyNotes", R"({"notesid":[")" + board.at(0).find("id").asString() + R"("]})").retCode,
        0);
    // The deletion was answered with 0 although nothing went, so the notes have to be counted.
    EXPECT_EQ(friendNotes(sim).size(), 2u);
}

TEST_F(GiftNoteActsTest, FriendsMailIsTheSameForTheSameSeed) {
    createPlayer();
    for (size_t i = 0; i < 4; ++i)
        befriend(shippedContent().players.at(i).uid);
    // Six days of mail from the start, as text.
    auto sixDays = [&] {
        clearMail();
        db->exec("DELETE FROM mail_delivered");
        for (int day = 0; day < 6; ++day) {
            clock += 86400;
            // The lists are thrown away: the calls are made because they bring the day's mail.
            gifts();
            myNotes();
        }
        std::string mail;
        // Row ids give the order but stay out of the text, so the two runs are compared by what
        // the mail says.
        GameStatement all(*db, "SELECT kind, val, title || text FROM gifts ORDER BY id");
        while (all.step())
            mail += all.text(0) + all.text(1) + all.text(2) + ";";
        GameStatement notes(*db, "SELECT from_uid, text, time FROM notes ORDER BY id");
        while (notes.step())
            mail += notes.text(0) + notes.text(1) + notes.text(2) + ";";
        return mail;
    };
    const long long start = clock;
    const std::string first = sixDays();
    EXPECT_NE(first.find("好友礼物"), std::string::npos) << first;
    EXPECT_NE(first.find("900001"), std::string::npos) << first; // a friend's note
    // A note's time is never after the moment it was handed out.
    GameStatement late(*db, "SELECT COUNT(*) FROM notes WHERE time > ?");
    late.bind(1, clock);
    ASSERT_TRUE(late.step());
    EXPECT_EQ(late.integer(0), 0);
    // The second run must cover the same six days, since the notes' times are part of the compared
    // text.
    clock = start;
    EXPECT_EQ(sixDays(), first);
}

} // namespace
