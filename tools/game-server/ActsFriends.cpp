// Ending a friendship, refusing a request received or withdrawing one sent:
// friend/delete takes away whatever ties the player to the other one.
#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/GameWorld.h"

namespace {
// friend/delete's "失败": there was nothing to take away.
constexpr int kNothingToDelete = -3;
} // namespace

ActReply GameWorld::friendDelete(Player& p, const JSONNode& params) {
    const std::string uid = textParam(params, "frduid", 32);
    if (uid == p.uid || !m_content.player(uid))
        refuseWithStatus(-1);
    GameStatement ties(m_db,
                       "SELECT (SELECT COUNT(*) FROM friends WHERE player_id = ?1 AND friend_uid = ?2) + "
                       "(SELECT COUNT(*) FROM friend_requests WHERE player_id = ?1 AND other_uid = ?2)");
    ties.bind(1, p.id).bind(2, uid);
    if (!ties.step() || ties.integer(0) == 0)
        refuseWithStatus(kNothingToDelete);
    GameStatement friendship(m_db, "DELETE FROM friends WHERE player_id = ? AND friend_uid = ?");
    friendship.bind(1, p.id).bind(2, uid).run();
    GameStatement requests(m_db, "DELETE FROM friend_requests WHERE player_id = ? AND other_uid = ?");
    requests.bind(1, p.id).bind(2, uid).run();
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    return ActReply{0, data};
}
