// The social acts. The other players of this world are the simulated ones of
// the content; a friend request to one of them waits for its answer, given
// between the player's logins (friendsBetweenLogins).
#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

ActReply GameWorld::friendAdd(Player& p, const JSONNode& params) {
    const std::string uid = textParam(params, "frduid", 32);
    if (uid == p.uid || !m_content.player(uid))
        refuseWithStatus(-1);
    if (isFriend(p, uid))
        refuseWithStatus(-6);
    GameStatement received(
        m_db, "SELECT 1 FROM friend_requests WHERE player_id = ? AND other_uid = ? AND outgoing = 0");
    received.bind(1, p.id).bind(2, uid);
    const bool accepting = received.step();
    if (!accepting && hasSentRequest(p, uid))
        refuseWithStatus(-2);
    if (friendCount(p) >= p.friendsMax)
        refuseWithStatus(-4);
    if (accepting) {
        // Accepting a request received makes the friendship; whatever else
        // tied the two goes with it.
        GameStatement add(m_db, "INSERT INTO friends (player_id, friend_uid, since) VALUES (?, ?, ?)");
        add.bind(1, p.id).bind(2, uid).bind(3, now()).run();
        GameStatement done(m_db, "DELETE FROM friend_requests WHERE player_id = ? AND other_uid = ?");
        done.bind(1, p.id).bind(2, uid).run();
    } else {
        GameStatement request(m_db, "INSERT INTO friend_requests (player_id, other_uid, outgoing, time) "
                                    "VALUES (?, ?, 1, ?)");
        request.bind(1, p.id).bind(2, uid).bind(3, now()).run();
    }
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}
