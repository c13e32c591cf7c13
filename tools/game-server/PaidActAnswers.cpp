// The answers of paid acts kept for their retries: a reply lost on its way
// back after the server charged is asked for again with the same "reqId",
// and the player gets what was paid for without paying twice.
#include <nettle/sha2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// The value with every object's members in name order: two requests that
// list the same members in another order ask for the same act.
JSONNode inNameOrder(const JSONNode& value, const std::set<std::string>& leftOut = {}) {
    if (value.isArray()) {
        JSONNode list = JSONNode::array();
        for (const JSONMember& entry : value.members())
            list.push_back(inNameOrder(entry.value));
        return list;
    }
    if (!value.isObject())
        return value;
    std::vector<JSONMember> members;
    for (const JSONMember& member : value.members())
        if (!leftOut.count(member.name))
            members.push_back(member);
    std::stable_sort(members.begin(), members.end(),
                     [](const JSONMember& a, const JSONMember& b) { return a.name < b.name; });
    JSONNode object = JSONNode::object();
    for (const JSONMember& member : members)
        object.push_back(member.name, inNameOrder(member.value));
    return object;
}

// What an act under an id is compared by: the digest of its params without
// the id, and without what says how the game asks rather than what it asks
// for (a begin's "again", a login's error log, which grows between tries). A
// digest, as params may be long and many answers are kept.
std::string paramsDigest(const std::string& act, const JSONNode& params) {
    std::set<std::string> leftOut = {"reqId"};
    if (act == "task/begin")
        leftOut.insert("again");
    if (act == "user/login")
        leftOut.insert("lastError");
    const std::string text = inNameOrder(params.isNull() ? JSONNode::object() : params, leftOut).write();
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xf];
    }
    return hex;
}
} // namespace

bool GameWorld::keepsAnswers(const std::string& act) {
    // What spends or grants.
    static const std::set<std::string> paid = {
        "user/login",
        "user/useGems",
        "task/begin",
        "task/portend",
        "gacha/get",
        "buy/item",
        "bags/cardSale",
        "bags/cardNormalCombine",
        "bags/cardSpecialCombine",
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
                                              const std::string& reqId, const JSONNode& params) {
    GameStatement query(
        m_db, "SELECT act, answer, params_digest, time FROM paid_acts WHERE player_id = ? AND req_id = ?");
    query.bind(1, p.id).bind(2, reqId);
    if (!query.step())
        return std::nullopt;
    // An id the game used for another act is no retry of this one.
    if (query.text(0) != act) {
        std::fprintf(stderr, "game-server: %s names the reqId of a %s; acted as a new one\n", act.c_str(),
                     query.text(0).c_str());
        return std::nullopt;
    }
    // A login is the day's login: on a later day it is that day's, whatever
    // id it comes under.
    if (act == "user/login" && today() > localDayOf(query.integer(3))) {
        std::fprintf(stderr, "game-server: user/login under an earlier day's reqId; acted as today's\n");
        return std::nullopt;
    }
    // Answers kept before their params were have nothing to compare with.
    if (!query.isNull(2) && query.text(2) != paramsDigest(act, params)) {
        std::fprintf(stderr, "game-server: %s under a known reqId with other params; refused\n", act.c_str());
        return ActReply{-1, JSONNode()};
    }
    std::optional<JSONNode> answer = JSONNode::parse(query.text(1));
    if (!answer)
        return std::nullopt;
    return ActReply{0, *answer};
}

void GameWorld::keepAnswer(const Player& p, const std::string& act, const std::string& reqId,
                           const JSONNode& params, const ActReply& reply) {
    if (reply.retCode != 0)
        return;
    if (act == "user/login" && reply.retData.find("loginGift").find("hasGift").asInt() != 1)
        return;
    // A revive is asked again as long as its battle lasts, however long that is.
    bool forRun = false;
    if (act == "user/useGems") {
        GameStatement run(m_db, "SELECT 1 FROM runs WHERE player_id = ?");
        run.bind(1, p.id);
        forRun = run.step();
    }
    // The order answers are made in is their own: the clock may be set back.
    GameStatement keep(m_db, "INSERT INTO paid_acts (player_id, req_id, act, answer, time, params_digest, "
                             "for_run, seq) VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT IFNULL(MAX(seq), 0) + 1 "
                             "FROM paid_acts WHERE player_id = ?)) ON CONFLICT (player_id, req_id) DO "
                             "UPDATE SET act = excluded.act, answer = excluded.answer, time = excluded.time, "
                             "params_digest = excluded.params_digest, for_run = excluded.for_run, seq = "
                             "excluded.seq");
    keep.bind(1, p.id).bind(2, reqId).bind(3, act).bind(4, reply.retData.write()).bind(5, now());
    keep.bind(6, paramsDigest(act, params)).bind(7, forRun ? 1 : 0).bind(8, p.id).run();
    // Past the newest few, what is older than the days kept goes, unless its
    // battle lasts; past the most kept, the oldest go whatever they are.
    GameStatement prune(m_db,
                        "DELETE FROM paid_acts WHERE player_id = ?1 AND (seq < (SELECT seq FROM paid_acts "
                        "WHERE player_id = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2) OR (for_run = 0 AND time "
                        "< ?3 AND seq < (SELECT seq FROM paid_acts WHERE player_id = ?1 ORDER BY seq DESC "
                        "LIMIT 1 OFFSET ?4)))");
    prune.bind(1, p.id).bind(2, kMostKeptAnswers - 1);
    prune.bind(3, now() - kKeptAnswerDays * 86400LL).bind(4, kNewestAnswersKept - 1).run();
}

void GameWorld::runEnded(const Player& p) {
    GameStatement done(m_db, "UPDATE paid_acts SET for_run = 0 WHERE player_id = ? AND for_run = 1");
    done.bind(1, p.id).run();
}
