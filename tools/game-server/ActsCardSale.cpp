// The card sale: cards out of the warehouse for coins.
#include <algorithm>
#include <cmath>
#include <set>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

// {"card_idx": [n, ...]}: every card must be the player's and outside the
// team, each named once; an empty list is refused. Pays the catalogue's
// sellingPrice x level per card.
ActReply GameWorld::cardSale(Player& p, const JSONNode& params) {
    needObject(params);
    const JSONNode list = params.find("card_idx");
    if (!list.isArray() || list.empty() || list.size() > 1000)
        refuseWithStatus(-1);
    const std::vector<OwnedCard> owned = cards(p);
    std::set<long long> sold;
    long long gain = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const JSONNode entry = list.at(i);
        const double number = entry.isNumber() ? entry.asFloat() : 0.5;
        if (!std::isfinite(number) || number != std::floor(number))
            refuseWithStatus(-1);
        const long long index = entry.asInt();
        auto card = std::find_if(owned.begin(), owned.end(),
                                 [&](const OwnedCard& c) { return c.cardIndex == index; });
        if (card == owned.end() || card->teamIdx >= 0 || !sold.insert(index).second)
            refuseWithStatus(-1); // not the player's, in the team, or named twice
        const CardKind* kind = m_content.card(card->cardId);
        if (kind)
            gain += static_cast<long long>(kind->sellingPrice) * card->level;
    }
    for (long long index : sold) {
        GameStatement remove(m_db, "DELETE FROM cards WHERE player_id = ? AND card_index = ?");
        remove.bind(1, p.id).bind(2, index).run();
    }
    p.coins += gain;

    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("bagsData", cardList(p));
    data.push_back("update_coins", JSONNode(gain));
    return ActReply{0, data};
}
