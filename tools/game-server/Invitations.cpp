// The invitations: the players who named the player as their referrer. In a
// world of one player the others are simulated: from the first login of a
// later day on, once the tutorial is over, each simulated player not yet
// among the player's invitees names the player with a small chance a day.
// Each reward tier the invitees reach (real and simulated together) goes
// into the inviter's gift box once (mail_delivered "invite:N").
#include <string>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// Out of 100: how likely a simulated player is to name the player on a day.
constexpr uint64_t kInviteePercent = 6;
// A salt, so these draws differ from the friend requests' of the same day.
constexpr uint64_t kInviteeSalt = 0x1A7E;
} // namespace

void GameWorld::invitationsBetweenLogins(Player& p, bool newDay) {
    if (!newDay || p.missionIdx < kTutorialFinishedStep || localDayOf(p.created) == today())
        return;
    bool named = false;
    for (const SimPlayer& sim : m_content.players) {
        const uint64_t roll =
            simMix(m_seed ^ simMix(static_cast<uint64_t>(p.id) * 31 + static_cast<uint64_t>(today())) ^
                   simMix(textHash(sim.uid) ^ kInviteeSalt));
        if (roll % 100 >= kInviteePercent)
            continue;
        GameStatement name(m_db,
                           "INSERT OR IGNORE INTO sim_invitees (player_id, uid, time) VALUES (?, ?, ?)");
        name.bind(1, p.id).bind(2, sim.uid).bind(3, now()).run();
        named = true;
    }
    if (named)
        grantInviteRewards(p.id, p.uid);
}

void GameWorld::grantInviteRewards(long long playerId, const std::string& uid) {
    const long long invitees = referredBy(playerId, uid);
    for (const LoginSpec::InviteReward& tier : m_content.login.inviteRewards) {
        if (tier.invitees > invitees)
            break;
        const std::string source = "invite:" + std::to_string(tier.invitees);
        {
            GameStatement seen(m_db, "SELECT 1 FROM mail_delivered WHERE player_id = ? AND source = ?");
            seen.bind(1, playerId).bind(2, source);
            if (seen.step())
                continue;
        }
        GameStatement mark(m_db, "INSERT INTO mail_delivered (player_id, source) VALUES (?, ?)");
        mark.bind(1, playerId).bind(2, source).run();
        GameStatement gift(
            m_db, "INSERT INTO gifts (player_id, kind, val, text, time, title) VALUES (?, ?, ?, ?, ?, ?)");
        gift.bind(1, playerId)
            .bind(2, tier.kind)
            .bind(3, tier.val)
            .bind(4, std::to_string(tier.invitees) + "位好友已填了你的ID，\n送上邀请奖励！")
            .bind(5, now())
            .bind(6, "邀请奖励")
            .run();
    }
}
