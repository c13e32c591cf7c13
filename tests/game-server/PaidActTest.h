#pragma once
// The tests of paid acts under the game's id ("reqId"): params with an id,
// the player's figures, and what the world keeps.
#include <string>

#include "tests/game-server/GameServerTestSupport.h"

namespace gametest {

class PaidActTest : public WorldTest {
protected:
    // The params' text with the id added (params an object's text).
    static std::string withId(const std::string& params, const std::string& id) {
        return params.substr(0, params.size() - 1) + (params.size() > 2 ? "," : "") + R"("reqId":")" + id +
               "\"}";
    }
    static long long status(const ActReply& reply) { return reply.retData.find("status").asInt(); }
    long long count(const std::string& sqlText) {
        GameStatement query(*db, sqlText.c_str());
        return query.step() ? query.integer(0) : -1;
    }
    // Whether the player's answer under that id is kept.
    bool kept(const std::string& id) {
        GameStatement query(*db, "SELECT COUNT(*) FROM paid_acts WHERE req_id = ?");
        query.bind(1, id);
        return query.step() && query.integer(0) == 1;
    }
    long long figure(const char* name, const std::string& uuid = "p1") {
        return user(uuid).find(name).asInt();
    }
    long long gems() { return figure("userInfo_Gems"); }
    long long power() { return figure("userInfo_Power"); }
    // A revive of one gem under that id.
    ActReply revive(const std::string& id) {
        return act("user/useGems", withId(R"({"count":1,"missionId":10001,"isClear":0})", id));
    }
    long long cardOf(int cardId) {
        const JSONNode cards = userCards();
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards.at(i).find("card_id").asInt() == cardId)
                return cards.at(i).find("card_index").asInt();
        return -1;
    }
    long long giveGift(const std::string& kind, long long amount) {
        GameStatement add(*db, "INSERT INTO gifts (player_id, kind, val, text, time, title) "
                               "SELECT id, ?, ?, 'words', 1, 'title' FROM players WHERE uuid = 'p1'");
        add.bind(1, kind).bind(2, amount).run();
        return db->lastInsertId();
    }
};

} // namespace gametest
