// The team: which owned cards stand in the five slots.
#include <algorithm>
#include <set>
#include <string>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// A slot's entry: a card index as text, or -1 for an empty slot. Anything
// else (a number, an empty text, signs or spaces) is refused.
long long memberIndex(const JSONNode& entry) {
    if (!entry.isString())
        refuseWithStatus(-1);
    const std::string text = entry.asString();
    if (text == "-1")
        return -1;
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        refuseWithStatus(-1);
    return std::stoll(text);
}
} // namespace

// {"members": [five texts]}: slot 0 the leader (required), then four slots
// that may be "-1". Every card must be the player's and named once; the cards'
// COST may not pass the player's level's limit. The slots are stored on the
// cards ("teamIdx"), so the login and the card lists carry them.
ActReply GameWorld::setTeam(Player& p, const JSONNode& params) {
    needObject(params);
    const JSONNode members = params.find("members");
    if (!members.isArray())
        refuseWithStatus(-1);
    if (members.size() != 5)
        refuseWithStatus(-5);
    long long slots[5];
    for (size_t i = 0; i < 5; ++i)
        slots[i] = memberIndex(members.at(i));
    if (slots[0] < 0)
        refuseWithStatus(-4);
    const std::vector<OwnedCard> owned = cards(p);
    std::set<long long> named;
    int cost = 0;
    for (long long index : slots) {
        if (index < 0)
            continue;
        auto card = std::find_if(owned.begin(), owned.end(),
                                 [&](const OwnedCard& c) { return c.cardIndex == index; });
        if (card == owned.end())
            refuseWithStatus(-2);
        if (!named.insert(index).second)
            refuseWithStatus(-1);
        if (const CardKind* kind = m_content.card(card->cardId))
            cost += kind->spend;
    }
    if (cost > m_content.login.levels.costAt(p.level))
        refuseWithStatus(-3);

    GameStatement clear(m_db, "UPDATE cards SET team_idx = NULL WHERE player_id = ?");
    clear.bind(1, p.id).run();
    for (int slot = 0; slot < 5; ++slot) {
        if (slots[slot] < 0)
            continue;
        GameStatement place(m_db, "UPDATE cards SET team_idx = ? WHERE player_id = ? AND card_index = ?");
        place.bind(1, slot).bind(2, p.id).bind(3, slots[slot]).run();
    }
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}
