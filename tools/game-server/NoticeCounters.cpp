// The notice counters of the login reply (and of every reply that carries
// "notice"): what waits for the player, counted from what the world stores.
// The home page's and the social hub's badges read them.
#include "tools/game-server/GameWorld.h"

JSONNode GameWorld::notice(const Player& p) {
    auto count = [&](const char* sql) {
        GameStatement query(m_db, sql);
        query.bind(1, p.id);
        return query.step() ? query.integer(0) : 0;
    };
    JSONNode data = JSONNode::object();
    data.push_back(
        "userFriendInviterCount",
        JSONNode(count("SELECT COUNT(*) FROM friend_requests WHERE player_id = ? AND outgoing = 0")));
    data.push_back("userGiftCount",
                   JSONNode(count("SELECT COUNT(*) FROM gifts WHERE player_id = ? AND taken = 0")));
    data.push_back("userNoteCount", JSONNode(count("SELECT COUNT(*) FROM notes WHERE player_id = ? AND "
                                                   "board_uid = '' AND unread = 1")));
    return data;
}
