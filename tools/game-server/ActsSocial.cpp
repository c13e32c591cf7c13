// The social acts. The other players of this world are the simulated ones of
// the content; they accept a friend request at once.
#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

ActReply GameWorld::friendAdd(Player& p, const JSONNode& params) {
    const std::string uid = textParam(params, "frduid", 32);
    if (uid == p.uid || !m_content.player(uid))
        refuseWithStatus(-1);
    if (isFriend(p, uid))
        refuseWithStatus(-6);
    if (friendCount(p) >= p.friendsMax)
        refuseWithStatus(-4);
    GameStatement add(m_db, "INSERT INTO friends (player_id, friend_uid, since) VALUES (?, ?, ?)");
    add.bind(1, p.id).bind(2, uid).bind(3, now()).run();
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    return ActReply{0, data};
}
