// The message boards: the player's own board, and the simulated players'
// boards as this player's world keeps them. Notes go only to friends' boards
// (or the own one), are bounded in length and kept as plain text.
#include "engine/support/Utf8Text.h"
#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// notes/addNotes refusals.
constexpr int kEmptyNote = -1;
constexpr int kNotAFriend = -2;
constexpr int kNoteTooLong = -3;
// The longest note: 70 Latin letters wide is what the game lets a player type,
// and a keyboard may insert a few characters more at once.
constexpr size_t kMaxNoteCodePoints = 80;
// UTF-8 takes at most four bytes for a code point, so 4 * 80 = 320 bytes hold any note of 80 code
// points: the byte bound alone never rules out a note that the code point bound allows.
constexpr size_t kMaxNoteBytes = 4 * kMaxNoteCodePoints;

// Empty text counts as blank too, since the search then finds nothing. Only ASCII spaces, tabs and
// line ends are looked at; any other character makes the note non-blank.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

// row: id, from_uid, text, time (the query's first four columns).
JSONNode GameWorld::noteRecord(GameStatement& row) {
    // Reads the row the caller has stepped to and does not step it. The lookups below use
    // statements of their own, so the caller's loop over the notes keeps its place.
    const std::string from = row.text(1);
    JSONNode note = JSONNode::object();
    note.push_back("id", JSONNode(std::to_string(row.integer(0))));
    note.push_back("fromUserId", JSONNode(from));
    std::string nick;
    // A writer found neither in the content nor among the players leaves the nick and the head
    // image as empty strings; the note itself is still listed.
    JSONNode head = JSONNode("");
    if (const SimPlayer* sim = m_content.player(from)) {
        nick = sim->nick;
        head = looseCardRecord(m_content, sim->leaderCardId, sim->leaderLevel);
    } else {
        // Players are loaded by uuid, but a note holds only its writer's uid, so the uuid is
        // looked up first.
        GameStatement owner(m_db, "SELECT uuid FROM players WHERE uid = ?");
        owner.bind(1, from);
        Player writer;
        if (owner.step() && loadPlayer(owner.text(0), writer)) {
            const JSONNode record = userData(writer);
            nick = writer.nick;
            head = record.find("userInfo_headImg");
        }
    }
    note.push_back("userInfo_Nick", JSONNode(nick));
    note.push_back("userInfo_headImg", head);
    note.push_back("createTime", JSONNode(row.integer(3)));
    note.push_back("body", JSONNode(row.text(2)));
    return note;
}

namespace {
// Both boards answer in this shape, with the list nested under "result_data".
JSONNode notesReply(JSONNode list, JSONNode notice) {
    JSONNode notes = JSONNode::object();
    notes.push_back("result_data", list);
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("notesData", notes);
    data.push_back("notice", notice);
    return data;
}
} // namespace

ActReply GameWorld::getMyNotes(Player& p, const JSONNode& params) {
    // Pages count from 0 here, unlike the gift box: page 2 with a length of 20 skips 40 notes.
    const long long page = intParam(params, "pagenum", 0, 1000000);
    const long long length = intParam(params, "pagelength", 1, 500);
    const bool setRead = params.has("setReaded") && intParam(params, "setReaded", 0, 1) == 1;
    deliverMail(p);
    GameStatement query(m_db,
                        "SELECT id, from_uid, text, time FROM notes WHERE player_id = ? AND board_uid = '' "
                        "ORDER BY time DESC, id DESC LIMIT ? OFFSET ?");
    query.bind(1, p.id).bind(2, length).bind(3, page * length);
    JSONNode list = JSONNode::array();
    while (query.step())
        list.push_back(noteRecord(query));
    // Marks the whole board as read, not just the page returned. It comes after the rows are
    // fetched and before the notice is built for the reply.
    if (setRead) {
        GameStatement read(m_db, "UPDATE notes SET unread = 0 WHERE player_id = ? AND board_uid = ''");
        read.bind(1, p.id).run();
    }
    return ActReply{0, notesReply(list, notice(p))};
}

ActReply GameWorld::getFrdNotes(Player& p, const JSONNode& params) {
    const long long page = intParam(params, "pagenum", 0, 1000000);
    const long long length = intParam(params, "pagelength", 1, 500);
    const std::string uid = textParam(params, "frduid", 32);
    if (uid != p.uid && !m_content.player(uid))
        throw BadParam{"frduid names nobody"};
    // The player's own board is stored under an empty board_uid, a simulated player's under its
    // uid. Both are tied to this player_id, so two players see separate copies of the same
    // simulated player's board.
    const std::string board = uid == p.uid ? "" : uid;
    GameStatement query(m_db,
                        "SELECT id, from_uid, text, time FROM notes WHERE player_id = ? AND board_uid = ? "
                        "ORDER BY time DESC, id DESC LIMIT ? OFFSET ?");
    query.bind(1, p.id).bind(2, board).bind(3, length).bind(4, page * length);
    JSONNode list = JSONNode::array();
    while (query.step())
        list.push_back(noteRecord(query));
    return ActReply{0, notesReply(list, notice(p))};
}

ActReply GameWorld::addNotes(Player& p, const JSONNode& params) {
    needObject(params);
    const JSONNode note = params.find("data");
    const std::string body = playerText(note, "body", kMaxNoteBytes);
    if (blank(body))
        refuseWithStatus(kEmptyNote);
    // Counts code points, not bytes: 80 characters of three bytes each (240 bytes) pass, while 81
    // Latin letters are refused.
    if (utf8CharacterCount(body) > kMaxNoteCodePoints)
        refuseWithStatus(kNoteTooLong);
    // Stays empty for the own board, whether "touid" is missing or names the player.
    std::string board;
    if (params.has("touid")) {
        board = textParam(params, "touid", 32);
        if (board == p.uid)
            board.clear();
        else if (!isFriend(p, board))
            refuseWithStatus(kNotAFriend);
    }
    GameStatement add(m_db, "INSERT INTO notes (player_id, from_uid, text, time, board_uid, unread) "
                            "VALUES (?, ?, ?, ?, ?, 0)");
    add.bind(1, p.id).bind(2, p.uid).bind(3, body).bind(4, now()).bind(5, board).run();
    // Reads the new row back, so the reply carries the note in the same form as the board lists
    // do.
    GameStatement added(m_db, "SELECT id, from_uid, text, time FROM notes WHERE id = ?");
    added.bind(1, m_db.lastInsertId());
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    if (added.step())
        data.push_back("notesData", noteRecord(added));
    return ActReply{0, data};
}

ActReply GameWorld::delMyNotes(Player& p, const JSONNode& params) {
    needObject(params);
    const JSONNode ids = params.find("notesid");
    if (!ids.isArray() || ids.size() == 0 || ids.size() > 500)
        throw BadParam{"notesid is not a list of ids"};
    for (size_t i = 0; i < ids.size(); ++i) {
        const JSONNode id = ids.at(i);
        // Ids arrive as decimal strings, the way noteRecord writes them. Eighteen digits reach at
        // most 999999999999999999, which fits a signed 64-bit number, so the std::stoll below
        // cannot overflow or meet a sign.
        if (!id.isString() || id.asString().empty() ||
            id.asString().find_first_not_of("0123456789") != std::string::npos || id.asString().size() > 18)
            throw BadParam{"notesid holds something that is no id"};
        // Only the notes on the player's own board.
        GameStatement del(m_db, "DELETE FROM notes WHERE id = ? AND player_id = ? AND board_uid = ''");
        // An id that matches no row, such as one repeated in the list, deletes nothing and is not
        // an error.
        del.bind(1, std::stoll(id.asString())).bind(2, p.id).run();
    }
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}
