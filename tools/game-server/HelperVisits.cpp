// Other players borrowing this player's leader as their helper while the
// player was away. The simulated players have no battles of their own, so the
// world decides it at login: for every whole hour since the last login (the
// latest 24 at most), each simulated player borrowed the leader with a chance
// of one in kChance, as the world's seed, the player and the hour decide, so
// a world with the same seed gives the same helps. A friend brings the
// friend's points, anyone else the stranger's (the same points a helper gives
// the player in a task). Nothing is borrowed from a player still in the
// tutorial or without a team.
#include <algorithm>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {

constexpr long long kHour = 3600;
constexpr long long kLongestAbsence = 24; // hours
constexpr uint64_t kChance = 32;

uint64_t mixed(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

} // namespace

JSONNode GameWorld::helperVisits(Player& p) {
    long long friends = 0, strangers = 0, friendPoints = 0, strangerPoints = 0;
    if (p.cls >= 1 && p.missionIdx >= kTutorialFinishedStep && p.lastLogin > 0) {
        const LoginSpec& login = m_content.login;
        const long long last = now() / kHour;
        const long long first = std::max(p.lastLogin / kHour + 1, last - kLongestAbsence + 1);
        for (const SimPlayer& other : m_content.players) {
            const bool friendOf = isFriend(p, other.uid);
            const uint64_t who = textHash(other.uid);
            for (long long hour = first; hour <= last; ++hour) {
                const uint64_t roll = mixed(
                    m_seed ^ mixed(static_cast<uint64_t>(p.id) ^ mixed(who ^ static_cast<uint64_t>(hour))));
                if (roll % kChance != 0)
                    continue;
                if (friendOf) {
                    ++friends;
                    friendPoints += login.helperFriendPoints;
                } else {
                    ++strangers;
                    strangerPoints += login.helperStrangerPoints;
                }
            }
        }
        p.pt += friendPoints + strangerPoints;
    }
    JSONNode record = JSONNode::object();
    record.push_back("friendPTCount", JSONNode(friends));
    record.push_back("strangerPTCount", JSONNode(strangers));
    record.push_back("friendPT", JSONNode(friendPoints));
    record.push_back("strangerPT", JSONNode(strangerPoints));
    return record;
}
