// The player's account: removing the device's player, and naming the player
// who brought this one in (the referrer), which rewards both with a gift.
#include <algorithm>
#include <cstdio>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// The card both players find in their gift box for a referral (暗之金币卡).
constexpr int kReferralGiftCard = 244;
constexpr const char* kReferralGiftText = "推荐人奖励";

// Refusal statuses of user/setGiftUid.
constexpr int kUnknownReferrer = -1;
constexpr int kOwnId = -2;
constexpr int kReferrerAlreadyNamed = -3;

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

std::string GameWorld::referrerOf(const Player& p) {
    GameStatement query(m_db, "SELECT referrer_uid FROM referrals WHERE player_id = ?");
    query.bind(1, p.id);
    return query.step() ? query.text(0) : std::string("0");
}

long long GameWorld::referredBy(long long playerId, const std::string& uid) {
    GameStatement query(m_db, "SELECT (SELECT COUNT(*) FROM referrals WHERE referrer_uid = ?) + "
                              "(SELECT COUNT(*) FROM sim_invitees WHERE player_id = ?)");
    query.bind(1, uid).bind(2, playerId);
    return query.step() ? query.integer(0) : 0;
}

ActReply GameWorld::deletePlayer(Player& p, const JSONNode& params) {
    // The act has no parameters; the client sends none.
    if (params.exists() && !params.isNull() && !params.isObject())
        throw BadParam{"params is neither null nor an object"};
    // Everything of the player goes with the row (the tables cascade); the id
    // is remembered so that the next player of this device gets a new one.
    GameStatement remember(m_db,
                           "INSERT OR REPLACE INTO removed_players (id, uid, removed) VALUES (?, ?, ?)");
    remember.bind(1, p.id).bind(2, p.uid).bind(3, now()).run();
    GameStatement remove(m_db, "DELETE FROM players WHERE id = ?");
    remove.bind(1, p.id).run();
    std::fprintf(stderr, "game-server: player %s removed\n", p.uid.c_str());
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    return ActReply{0, data};
}

ActReply GameWorld::setGiftUid(Player& p, const JSONNode& params) {
    const std::string uid = playerText(params, "giftUid", 32);
    if (!allDigits(uid))
        refuseWithStatus(kUnknownReferrer);
    if (uid == p.uid)
        refuseWithStatus(kOwnId);
    if (referrerOf(p) != "0")
        refuseWithStatus(kReferrerAlreadyNamed);
    long long referrerId = 0;
    {
        GameStatement query(m_db, "SELECT id FROM players WHERE uid = ?");
        query.bind(1, uid);
        if (query.step())
            referrerId = query.integer(0);
    }
    if (!referrerId && !m_content.player(uid))
        refuseWithStatus(kUnknownReferrer);

    GameStatement name(m_db, "INSERT INTO referrals (player_id, referrer_uid, time) VALUES (?, ?, ?)");
    name.bind(1, p.id).bind(2, uid).bind(3, now()).run();
    // Both get the card as a gift; a simulated referrer has no gift box.
    for (long long playerId : {p.id, referrerId}) {
        if (!playerId)
            continue;
        GameStatement gift(
            m_db, "INSERT INTO gifts (player_id, kind, val, text, time) VALUES (?, 'card', ?, ?, ?)");
        gift.bind(1, playerId).bind(2, kReferralGiftCard).bind(3, kReferralGiftText).bind(4, now()).run();
    }
    if (referrerId)
        grantInviteRewards(referrerId, uid);
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}
