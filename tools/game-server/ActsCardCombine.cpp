// The normal combine: material cards spent to give a master card experience.
#include <algorithm>
#include <cmath>
#include <set>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/CardRecords.h"
#include "tools/game-server/GameWorld.h"

namespace {
// "status" of a refusal: a card that cannot take part, or too few coins.
constexpr int kBadCards = -1;
constexpr int kTooFewCoins = 2;
// One combine in this many is a big success (1.5 times the experience).
constexpr int kBigSuccessOdds = 10;
} // namespace

// {"master": n, "slaver": [n, ...]}: the master and 1 to 10 materials, all the
// player's, the materials outside the team, each named once and none the
// master. Costs the master's level x materials x 100 coins. Each material
// gives forCombineExp x level, 1.5 times (truncated) when it shares the
// master's element; a big success multiplies the sum by 1.5 (truncated). The
// master levels up by the level table and keeps its index and team place.
ActReply GameWorld::cardNormalCombine(Player& p, const JSONNode& params) {
    const long long masterIndex = intParam(params, "master", 0, 1LL << 40);
    const JSONNode list = params.find("slaver");
    if (!list.isArray() || list.empty() || list.size() > 10)
        refuseWithStatus(kBadCards);
    const std::vector<OwnedCard> owned = cards(p);
    auto find = [&](long long index) {
        return std::find_if(owned.begin(), owned.end(),
                            [&](const OwnedCard& c) { return c.cardIndex == index; });
    };
    auto master = find(masterIndex);
    const CardKind* kind = master == owned.end() ? nullptr : m_content.card(master->cardId);
    if (!kind)
        refuseWithStatus(kBadCards);
    std::set<long long> spent;
    long long gain = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const JSONNode entry = list.at(i);
        const double number = entry.isNumber() ? entry.asFloat() : 0.5;
        if (!std::isfinite(number) || number != std::floor(number))
            refuseWithStatus(kBadCards);
        const long long index = entry.asInt();
        auto card = find(index);
        if (card == owned.end() || index == masterIndex || card->teamIdx >= 0 || !spent.insert(index).second)
            refuseWithStatus(kBadCards); // not the player's, the master, in the team, or named twice
        const CardKind* material = m_content.card(card->cardId);
        const long long base = material ? static_cast<long long>(material->forCombineExp) * card->level : 0;
        gain += material && material->attrNo == kind->attrNo ? static_cast<long long>(base * 1.5) : base;
    }
    const long long pay = static_cast<long long>(master->level) * static_cast<long long>(spent.size()) * 100;
    if (p.coins < pay)
        refuseWithStatus(kTooFewCoins);

    const bool big = drawBelow(p, kBigSuccessOdds) == 0;
    if (big)
        gain = static_cast<long long>(gain * 1.5);
    const long long exp = std::min(master->exp + gain, cardExpAt(*kind, kind->maxLevel));
    const int level = cardLevelFor(*kind, exp);
    p.coins -= pay;
    for (long long index : spent) {
        GameStatement remove(m_db, "DELETE FROM cards WHERE player_id = ? AND card_index = ?");
        remove.bind(1, p.id).bind(2, index).run();
    }
    GameStatement raise(m_db, "UPDATE cards SET level = ?, exp = ? WHERE player_id = ? AND card_index = ?");
    raise.bind(1, level).bind(2, exp).bind(3, p.id).bind(4, masterIndex).run();

    // The master's values at each level it passes through, the old one first:
    // one member more than the level-ups.
    JSONNode levels = JSONNode::array();
    for (int l = master->level; l <= level; ++l)
        levels.push_back(cardDataRecord(m_content, *kind, l, true));
    JSONNode other = JSONNode::object();
    other.push_back("pay", JSONNode(pay));
    other.push_back("big_success", JSONNode(big ? 1 : 0));
    other.push_back("master_idx", JSONNode(masterIndex));
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("bagsData", cardList(p));
    data.push_back("other", other);
    data.push_back("cardData", levels);
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}
