// The friend lists and what ties the player to the simulated players:
// friend/delete takes away whatever ties the player to the other one, the
// lists show friends and requests, friend/random and friend/search find other
// players, and between logins the simulated players answer requests and send
// their own.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/support/Utf8Text.h"
#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/GameWorld.h"

namespace {
// friend/delete's "失败": there was nothing to take away.
constexpr int kNothingToDelete = -3;
// friend/search's refusal of a text that is no well-formed UTF-8.
constexpr int kBadSearchText = -1;
// A request is answered at a login at least this long after it was sent.
constexpr long long kAnswerDelay = 60;
// Out of 100: how many requests the simulated players take, and how likely
// each one is to send a request of its own on a day.
constexpr uint64_t kAcceptPercent = 75;
constexpr uint64_t kInvitePercent = 10;
// The most players a search or the recommendations return.
constexpr long long kMostFound = 20;

JSONNode statusReply() {
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    return data;
}
} // namespace

bool GameWorld::simAcceptsRequest(uint64_t seed, long long playerId, const std::string& uid) {
    return simMix(seed ^ simMix(static_cast<uint64_t>(playerId)) ^ textHash(uid)) % 100 < kAcceptPercent;
}

ActReply GameWorld::friendDelete(Player& p, const JSONNode& params) {
    const std::string uid = textParam(params, "frduid", 32);
    if (uid == p.uid || !m_content.player(uid))
        refuseWithStatus(-1);
    if (!hasTie(p, uid))
        refuseWithStatus(kNothingToDelete);
    GameStatement friendship(m_db, "DELETE FROM friends WHERE player_id = ? AND friend_uid = ?");
    friendship.bind(1, p.id).bind(2, uid).run();
    GameStatement requests(m_db, "DELETE FROM friend_requests WHERE player_id = ? AND other_uid = ?");
    requests.bind(1, p.id).bind(2, uid).run();
    JSONNode data = statusReply();
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

bool GameWorld::hasTie(const Player& p, const std::string& uid) {
    GameStatement ties(m_db,
                       "SELECT (SELECT COUNT(*) FROM friends WHERE player_id = ?1 AND friend_uid = ?2) + "
                       "(SELECT COUNT(*) FROM friend_requests WHERE player_id = ?1 AND other_uid = ?2)");
    ties.bind(1, p.id).bind(2, uid);
    return ties.step() && ties.integer(0) != 0;
}

JSONNode GameWorld::friendRecord(const std::string& uid) {
    JSONNode record = JSONNode::object();
    const SimPlayer* sim = m_content.player(uid);
    if (!sim)
        return record;
    const int most = m_content.login.levels.friendsMaxAt(sim->level);
    record.push_back("UID", JSONNode(sim->uid));
    record.push_back("userInfo_Nick", JSONNode(sim->nick));
    record.push_back("userInfo_Lv", JSONNode(sim->level));
    record.push_back("lastLogin_Time", JSONNode(now() - sim->lastLoginAgo));
    // A simulated player's own friends are a number of its own, below its limit.
    record.push_back("userInfo_friendsCount", JSONNode(static_cast<int>(textHash(uid) % most)));
    record.push_back("userInfo_friendsCountMax", JSONNode(most));
    record.push_back("userInfo_headImg", looseCardRecord(m_content, sim->leaderCardId, sim->leaderLevel));
    return record;
}

JSONNode GameWorld::requestList(const Player& p, bool outgoing) {
    GameStatement query(m_db, "SELECT other_uid FROM friend_requests WHERE player_id = ? AND outgoing = ? "
                              "ORDER BY time, other_uid");
    query.bind(1, p.id).bind(2, outgoing ? 1 : 0);
    JSONNode list = JSONNode::array();
    while (query.step())
        if (m_content.player(query.text(0)))
            list.push_back(friendRecord(query.text(0)));
    return list;
}

ActReply GameWorld::friendAll(Player& p, const JSONNode& params) {
    if (!params.isNull())
        needObject(params);
    GameStatement query(m_db,
                        "SELECT friend_uid FROM friends WHERE player_id = ? ORDER BY since, friend_uid");
    query.bind(1, p.id);
    JSONNode list = JSONNode::array();
    while (query.step())
        if (m_content.player(query.text(0)))
            list.push_back(friendRecord(query.text(0)));
    JSONNode data = statusReply();
    data.push_back("userFriends", list);
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

ActReply GameWorld::friendInviters(Player& p, const JSONNode& params) {
    if (!params.isNull())
        needObject(params);
    JSONNode data = statusReply();
    data.push_back("lst", requestList(p, false));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

ActReply GameWorld::friendInvitees(Player& p, const JSONNode& params) {
    if (!params.isNull())
        needObject(params);
    JSONNode data = statusReply();
    data.push_back("lst", requestList(p, true));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

ActReply GameWorld::friendRandom(Player& p, const JSONNode& params) {
    // "lv" is the client's own guess; the players offered stand near the
    // player's real level.
    intParam(params, "lv", 0, 1000);
    const long long most = std::min(intParam(params, "num", 1, 1000), kMostFound);
    std::vector<const SimPlayer*> candidates;
    for (const SimPlayer& sim : m_content.players) {
        if (!hasTie(p, sim.uid))
            candidates.push_back(&sim);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](const SimPlayer* a, const SimPlayer* b) {
        return std::abs(a->level - p.level) < std::abs(b->level - p.level);
    });
    JSONNode list = JSONNode::array();
    for (size_t i = 0; i < candidates.size() && static_cast<long long>(i) < most; ++i)
        list.push_back(friendRecord(candidates[i]->uid));
    JSONNode data = statusReply();
    data.push_back("lst", list);
    return ActReply{0, data};
}

ActReply GameWorld::friendSearch(Player& p, const JSONNode& params) {
    needObject(params);
    const bool byUid = params.has("UID");
    if (!byUid && !params.has("nick"))
        throw BadParam{"neither UID nor nick"};
    // The text is only ever compared, never put into a statement.
    const std::string text = byUid ? textParam(params, "UID", 32) : textParam(params, "nick", 64);
    const long long most = std::min(intParam(params, "num", 1, 1000), kMostFound);
    JSONNode list = JSONNode::array();
    // Refused with its status and an empty list, which the game shows as no
    // player found (a bad parameter's -1 would show as a broken request).
    if (!isWellFormedUtf8(text)) {
        JSONNode data = JSONNode::object();
        data.push_back("lst", list);
        refuseWithStatus(kBadSearchText, data);
    }
    for (const SimPlayer& sim : m_content.players) {
        if (static_cast<long long>(list.size()) >= most)
            break;
        if ((byUid ? sim.uid : sim.nick) == text && sim.uid != p.uid)
            list.push_back(friendRecord(sim.uid));
    }
    JSONNode data = statusReply();
    data.push_back("lst", list);
    return ActReply{0, data};
}

void GameWorld::friendsBetweenLogins(Player& p, bool newDay) {
    // Requests sent a while ago are answered: taken while the player's list
    // has room (otherwise left waiting), or quietly dropped.
    std::vector<std::string> answering;
    {
        GameStatement query(m_db,
                            "SELECT other_uid FROM friend_requests WHERE player_id = ? AND outgoing = 1 "
                            "AND time <= ? ORDER BY time, other_uid");
        query.bind(1, p.id).bind(2, now() - kAnswerDelay);
        while (query.step())
            answering.push_back(query.text(0));
    }
    for (const std::string& uid : answering) {
        const bool takes = simAcceptsRequest(m_seed, p.id, uid);
        if (takes && friendCount(p) >= p.friendsMax)
            continue;
        if (takes) {
            GameStatement add(
                m_db, "INSERT OR IGNORE INTO friends (player_id, friend_uid, since) VALUES (?, ?, ?)");
            add.bind(1, p.id).bind(2, uid).bind(3, now()).run();
        }
        GameStatement done(m_db, "DELETE FROM friend_requests WHERE player_id = ? AND other_uid = ?");
        done.bind(1, p.id).bind(2, uid).run();
    }
    // From the first login of a later day on, once the tutorial is over, a
    // few simulated players the player has no tie with ask to be friends.
    if (!newDay || p.missionIdx < kTutorialFinishedStep || localDayOf(p.created) == today())
        return;
    for (const SimPlayer& sim : m_content.players) {
        const uint64_t roll =
            simMix(m_seed ^ simMix(static_cast<uint64_t>(p.id) * 31 + static_cast<uint64_t>(today())) ^
                   textHash(sim.uid));
        if (roll % 100 >= kInvitePercent)
            continue;
        if (hasTie(p, sim.uid))
            continue;
        GameStatement invite(m_db, "INSERT INTO friend_requests (player_id, other_uid, outgoing, time) "
                                   "VALUES (?, ?, 0, ?)");
        invite.bind(1, p.id).bind(2, sim.uid).bind(3, now()).run();
    }
}
