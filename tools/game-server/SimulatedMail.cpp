// What the world hands out on its own between logins: one system gift a day,
// and from each friend on some days a gift and on some days a note. Each is
// made once (mail_delivered), the first time the player logs in or opens the
// gift box or the own board that day.
#include <iterator>
#include <string>
#include <vector>

#include "tools/game-server/GameWorld.h"

namespace {
uint64_t mix(uint64_t h, uint64_t value) {
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

uint64_t mixText(uint64_t h, const std::string& text) {
    for (unsigned char c : text)
        h = mix(h, c);
    return h;
}

struct DailyGift {
    const char* kind;
    long long amount;
    const char* name; // as the game names it
};
// The day's system gift, by the day.
constexpr DailyGift kDailyGifts[] = {
    {"coins", 500, "金币"}, {"pt", 20, "友情点数"}, {"exp", 50, "Exp"}, {"gems", 1, "Gems"}};

const char* const kFriendNotes[] = {
    "今天一起去打副本吧！",       "谢谢你借我的幻兽，帮了大忙！", "我的队伍又变强了，来看看吧。",
    "新的活动开始了，别错过哦。", "好久不见，最近怎么样？",       "加油，下一关就靠你了！",
};
} // namespace

void GameWorld::deliverMail(const Player& p) {
    if (p.cls < 1)
        return; // a player still being made has no box yet
    const long long day = today();
    auto firstTime = [&](const std::string& source) {
        GameStatement seen(m_db, "SELECT 1 FROM mail_delivered WHERE player_id = ? AND source = ?");
        seen.bind(1, p.id).bind(2, source);
        if (seen.step())
            return false;
        GameStatement mark(m_db, "INSERT INTO mail_delivered (player_id, source) VALUES (?, ?)");
        mark.bind(1, p.id).bind(2, source).run();
        return true;
    };
    auto gift = [&](const char* kind, long long amount, const std::string& title, const std::string& words) {
        GameStatement add(
            m_db, "INSERT INTO gifts (player_id, kind, val, text, time, title) VALUES (?, ?, ?, ?, ?, ?)");
        add.bind(1, p.id).bind(2, kind).bind(3, amount).bind(4, words).bind(5, now()).bind(6, title).run();
    };
    if (firstTime("daily:" + std::to_string(day))) {
        const DailyGift& daily = kDailyGifts[dayOfRound(std::size(kDailyGifts))];
        // The words say what the gift holds: collecting it only changes the header.
        gift(daily.kind, daily.amount, "每日礼物",
             "今天的礼物：" + std::to_string(daily.amount) + daily.name + "，记得每天来收取哦！");
    }
    std::vector<std::string> friends;
    {
        GameStatement query(m_db, "SELECT friend_uid FROM friends WHERE player_id = ? ORDER BY friend_uid");
        query.bind(1, p.id);
        while (query.step())
            friends.push_back(query.text(0));
    }
    for (const std::string& uid : friends) {
        const SimPlayer* sim = m_content.player(uid);
        if (!sim)
            continue;
        const uint64_t h =
            mix(mixText(mix(mix(m_seed, static_cast<uint64_t>(p.id)), static_cast<uint64_t>(day)), uid), 7);
        const std::string suffix = uid + ":" + std::to_string(day);
        if (h % 3 == 0 && firstTime("gift:" + suffix)) {
            const std::string words = sim->nick + "送给你一份礼物。";
            if ((h >> 8) % 5 == 0 && m_content.card(sim->leaderCardId))
                gift("card", sim->leaderCardId, "好友礼物", words);
            else
                gift("pt", 10, "好友礼物", words);
        }
        if ((h >> 16) % 2 == 0 && firstTime("note:" + suffix)) {
            const char* text = kFriendNotes[(h >> 20) % std::size(kFriendNotes)];
            GameStatement add(m_db, "INSERT INTO notes (player_id, from_uid, text, time, board_uid, unread) "
                                    "VALUES (?, ?, ?, ?, '', 1)");
            add.bind(1, p.id)
                .bind(2, uid)
                .bind(3, text)
                .bind(4, now() - static_cast<long long>((h >> 24) % 1800))
                .run();
        }
    }
}
