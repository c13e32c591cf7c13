// An act refused before the world acts on it, as a server answers with a
// status of its own: the test's way to meet every refusal a screen reads.
#include "tools/game-server/GameWorld.h"

ActReply GameWorld::refusedAs(const std::string& uuid, long long status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(status));
    Player player;
    if (loadPlayer(uuid, player)) {
        regenerate(player); // the stamina shown as the world counts it, not saved
        data.push_back("userData", userData(player));
    }
    return ActReply{0, data};
}
