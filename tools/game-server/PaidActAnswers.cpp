// The answers of paid acts kept for their retries: a reply lost on its way
// back after the server charged is asked for again with the same "reqId",
// and the player gets what was paid for without paying twice.
#include <cstdio>
#include <set>

#include "tools/game-server/GameWorld.h"

bool GameWorld::keepsAnswers(const std::string& act) {
    // What spends or grants. task/begin has its own retry ("again": 1).
    static const std::set<std::string> paid = {
        "user/login",        "user/useGems",  "task/portend",           "gacha/get",
        "buy/item",          "bags/cardSale", "bags/cardNormalCombine", "bags/cardSpecialCombine",
        "gift/awardMyGifts",
    };
    return paid.count(act) != 0;
}

std::string GameWorld::paidActId(const JSONNode& params) {
    if (!params.isObject())
        return {};
    const JSONNode id = params.find("reqId");
    if (!id.exists())
        return {};
    if (!id.isString() || id.asString().empty() || id.asString().size() > kMostPaidActIdBytes) {
        std::fprintf(stderr, "game-server: a reqId that is no text of 1 to %zu bytes is ignored\n",
                     kMostPaidActIdBytes);
        return {};
    }
    return id.asString();
}

std::optional<ActReply> GameWorld::keptAnswer(const Player& p, const std::string& act,
                                              const std::string& reqId) {
    GameStatement query(m_db, "SELECT act, answer FROM paid_acts WHERE player_id = ? AND req_id = ?");
    query.bind(1, p.id).bind(2, reqId);
    if (!query.step())
        return std::nullopt;
    // An id the game used for another act is no retry of this one.
    if (query.text(0) != act) {
        std::fprintf(stderr, "game-server: %s names the reqId of a %s; acted as a new one\n", act.c_str(),
                     query.text(0).c_str());
        return std::nullopt;
    }
    std::optional<JSONNode> answer = JSONNode::parse(query.text(1));
    if (!answer)
        return std::nullopt;
    return ActReply{0, *answer};
}

void GameWorld::keepAnswer(const Player& p, const std::string& act, const std::string& reqId,
                           const ActReply& reply) {
    if (reply.retCode != 0)
        return;
    if (act == "user/login" && reply.retData.find("loginGift").find("hasGift").asInt() != 1)
        return;
    GameStatement keep(m_db,
                       "INSERT INTO paid_acts (player_id, req_id, act, answer, time) VALUES (?, ?, ?, ?, ?) "
                       "ON CONFLICT (player_id, req_id) DO UPDATE SET act = excluded.act, answer = "
                       "excluded.answer, time = excluded.time");
    keep.bind(1, p.id).bind(2, reqId).bind(3, act).bind(4, reply.retData.write()).bind(5, now()).run();
    GameStatement prune(m_db, "DELETE FROM paid_acts WHERE player_id = ? AND rowid NOT IN (SELECT rowid FROM "
                              "paid_acts WHERE player_id = ? ORDER BY time DESC, rowid DESC LIMIT ?)");
    prune.bind(1, p.id).bind(2, p.id).bind(3, kKeptAnswers).run();
}
