#pragma once
// The warehouse acts' tests (sale, combine): the player's cards put straight
// into the database, and the bag read back as a login sends it.
#include "tests/game-server/GameServerTestSupport.h"

namespace gametest {

class CardBagTest : public WorldTest {
protected:
    // A card outside the team in the first player's bag.
    void addCard(long long index, int cardId, int level, long long exp = 0) {
        GameStatement(*db, "INSERT INTO cards (player_id, card_index, card_id, level, exp, got_time) "
                           "VALUES (1, ?, ?, ?, ?, 0)")
            .bind(1, index)
            .bind(2, cardId)
            .bind(3, level)
            .bind(4, exp)
            .run();
    }
    static int status(const ActReply& reply) {
        return static_cast<int>(reply.retData.find("status").asInt());
    }
    // The card of that index in a bag; null when the bag has none.
    static JSONNode cardIn(const JSONNode& bag, long long index) {
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag.at(i).find("card_index").asInt() == index)
                return bag.at(i);
        return JSONNode();
    }
    // The card as the next login sends it; null when the player has none.
    JSONNode card(long long index) { return cardIn(userCards(), index); }
    // A team member's index; -1 when the team is empty.
    long long teamCard() {
        const JSONNode bag = userCards();
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag.at(i).find("teamIdx").exists() && bag.at(i).find("teamIdx").asInt() >= 0)
                return bag.at(i).find("card_index").asInt();
        return -1;
    }
};

} // namespace gametest
