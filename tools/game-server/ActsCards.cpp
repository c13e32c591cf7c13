// The card acts: summons and evolution.
#include <algorithm>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// Cards a summon can give: base cards, never evolution materials nor the
// bosses' figures (size class 10, drawn to fill the enemies' half alone).
bool isSummonable(const CardKind& kind) {
    // The remainder looks at the last decimal digit, so types 6, 16 and 26 are all left out.
    return !kind.evolvesFrom && kind.cardType % 10 != 6 && kind.cardSize != 10;
}
} // namespace

// Joins the catalogue's draw types with this player's state, one member per type keyed by its
// number as text. It writes nothing, so gachaGet uses it both in refusals and after a draw.
JSONNode GameWorld::gachaConfig(const Player& p) {
    JSONNode config = JSONNode::object();
    for (const auto& [type, shape] : m_content.gacha) {
        JSONNode entry = JSONNode::object();
        entry.push_back("title", JSONNode(shape.title));
        entry.push_back("desc", JSONNode(shape.desc));
        entry.push_back("info", JSONNode(shape.info));
        if (shape.daily || shape.tutorial) {
            GameStatement query(m_db, "SELECT day FROM gacha_taken WHERE player_id = ? AND type = ?");
            query.bind(1, p.id).bind(2, type);
            // For a tutorial draw any row means taken for good; for a daily one the row counts
            // only on its own day, so yesterday's row reads as not taken.
            const bool taken = query.step() && (shape.tutorial || query.integer(0) == today());
            entry.push_back("todayGacha", JSONNode(taken));
        }
        if (type == 3) {
            entry.push_back("startHour", JSONNode(shape.startHour));
            entry.push_back("endHour", JSONNode(shape.endHour));
        }
        entry.push_back("gems", JSONNode(shape.gems));
        entry.push_back("firstGems", JSONNode(shape.firstGems));
        entry.push_back("pt", JSONNode(shape.pt));
        // Only type 0 reports a running count; while it is 0, gachaGet charges firstGems.
        entry.push_back("count", JSONNode(type == 0 ? p.gachaCount : 0));
        entry.push_back("cardNum", JSONNode(shape.cardNum));
        config.push_back(std::to_string(type), entry);
    }
    return config;
}

// Tests availability, then price, then room, and only afterwards charges, draws and records. The
// order decides the status when several refusals apply: a daily draw already taken answers -2 even
// if the bag is full too.
ActReply GameWorld::gachaGet(Player& p, const JSONNode& params) {
    const int type = static_cast<int>(intParam(params, "type", 0, 6));
    auto it = m_content.gacha.find(type);
    if (it == m_content.gacha.end())
        throw BadParam{"no such draw type"};
    const GachaSpec& shape = it->second;
    // Refusals still carry the record, the cards and the configuration: the
    // summon page applies the first two before it reads the status.
    auto refuse = [&](int status) {
        JSONNode data = JSONNode::object();
        data.push_back("userData", userData(p));
        data.push_back("userCards", cardList(p));
        data.push_back("gotCard", JSONNode::array());
        data.push_back("userGacha", gachaConfig(p));
        // This throws, so a call of refuse ends the act and the checks below need no return after
        // it.
        refuseWithStatus(status, data);
    };
    bool takenBefore = false;
    long long takenDay = -1;
    {
        GameStatement query(m_db, "SELECT day FROM gacha_taken WHERE player_id = ? AND type = ?");
        query.bind(1, p.id).bind(2, type);
        if (query.step()) {
            takenBefore = true;
            takenDay = query.integer(0);
        }
    }
    if (shape.daily && takenDay == today())
        refuse(-2);
    // The window is half open: with hours 12 and 14 the draw works from 12:00 to 13:59. startHour
    // must be below endHour, since a window across midnight would match no hour.
    if (type == 3 && (localHour() < shape.startHour || localHour() >= shape.endHour))
        refuse(-2);
    // The mission step also closes the draw to a player who got past the tutorial without taking
    // it.
    if (shape.tutorial && (takenBefore || p.missionIdx >= kTutorialFinishedStep))
        refuse(-2);
    // Types 2 and 3 match no branch below and stay free.
    long long gemsPrice = 0, ptPrice = 0;
    if (type == 0)
        gemsPrice = p.gachaCount == 0 ? shape.firstGems : shape.gems;
    else if (type == 4 || type == 6)
        gemsPrice = shape.gems;
    else if (type == 1 || type == 5)
        ptPrice = shape.pt;
    if (p.gems < gemsPrice || p.pt < ptPrice)
        refuse(-1);
    // The whole draw must fit: with 95 cards and a bagMax of 100, a draw of 5 passes and a draw of
    // 10 is refused.
    if (cardCount(p) + shape.cardNum > p.bagMax)
        refuse(-3);

    p.gems -= gemsPrice;
    p.pt -= ptPrice;
    JSONNode got = JSONNode::array();
    for (int n = 0; n < shape.cardNum; ++n) {
        // A rarity by its weight among those the pool holds, then a card of it.
        std::vector<std::pair<int, int>> weights;
        int total = 0;
        for (int rarity = shape.minRarity; rarity <= shape.maxRarity; ++rarity) {
            const bool any =
                std::any_of(m_content.cards.begin(), m_content.cards.end(), [&](const auto& entry) {
                    return entry.second.rarityNo == rarity && isSummonable(entry.second);
                });
            // A rarity without summonable cards gets no weight, so the roll cannot land on it; one
            // that has some counts at least 1, even if its configured weight is 0.
            const int weight = any ? std::max(1, m_content.rarityWeights.at(rarity)) : 0;
            if (weight) {
                weights.push_back({rarity, weight});
                total += weight;
            }
        }
        // The roll and front() below need at least one entry.
        if (weights.empty())
            refuse(-2);
        // With weights 70, 25 and 5 the total is 100: a roll of 80 passes the first, becomes 10,
        // and falls under 25, so the second rarity is taken.
        int roll = drawBelow(p, total);
        int rarity = weights.front().first;
        for (const auto& [r, w] : weights) {
            if (roll < w) {
                rarity = r;
                break;
            }
            roll -= w;
        }
        // Cannot end up empty: the chosen rarity got its weight by the same test.
        std::vector<int> candidates;
        for (const auto& [id, kind] : m_content.cards)
            if (kind.rarityNo == rarity && isSummonable(kind))
                candidates.push_back(id);
        const int cardId = candidates[static_cast<size_t>(drawBelow(p, static_cast<int>(candidates.size())))];
        const long long index = addCard(p, cardId, 1);
        // The reply's record is put together here, not read back from the table, so it has to
        // agree with what addCard stores.
        OwnedCard card;
        card.cardIndex = index;
        card.cardId = cardId;
        card.gotTime = now();
        got.push_back(ownedCardRecord(m_content, card));
    }
    // Raised only after the price was worked out, which needs the count of earlier draws.
    if (type == 0)
        ++p.gachaCount;
    if (shape.daily || shape.tutorial) {
        // One row per player and type: a later daily draw overwrites the day instead of failing on
        // the key.
        GameStatement mark(m_db, "INSERT INTO gacha_taken (player_id, type, day) VALUES (?, ?, ?) "
                                 "ON CONFLICT (player_id, type) DO UPDATE SET day = excluded.day");
        mark.bind(1, p.id).bind(2, type).bind(3, today()).run();
    }
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userData", userData(p));
    data.push_back("userCards", cardList(p));
    data.push_back("gotCard", got);
    data.push_back("userGacha", gachaConfig(p));
    return ActReply{0, data};
}

// Evolves a card in place. The master, the materials and the coins are all checked against one
// snapshot of the player's cards before the first write; the reply then reads the cards afresh
// through cardList.
ActReply GameWorld::cardSpecialCombine(Player& p, const JSONNode& params) {
    const long long masterIndex = intParam(params, "master", 0, 1LL << 40);
    std::vector<OwnedCard> owned = cards(p);
    auto master = std::find_if(owned.begin(), owned.end(),
                               [&](const OwnedCard& c) { return c.cardIndex == masterIndex; });
    if (master == owned.end())
        refuseWithStatus(-1); // not a card of this player
    const CardKind* kind = m_content.card(master->cardId);
    const int evolved = m_content.evolutionOf(master->cardId);
    // An evolved id of 0 means the card has no further form. kind is tested first because the
    // level comparison dereferences it.
    if (!kind || !evolved || master->level < kind->maxLevel)
        refuseWithStatus(-1);
    const CardKind& target = *m_content.card(evolved);
    // Materials: for each one, the lowest-level card of its kind that is not
    // the master; a material kind whose only cards stand in the team refuses
    // the evolution (the client says so).
    std::vector<long long> spent;
    // A kind listed twice needs two different cards, which the search through spent ensures: with
    // copies at levels 3 and 1, the level 1 card goes first, then the other. Between equal levels
    // the earlier one in owned is kept.
    for (int materialId : target.evolveMaterials) {
        const OwnedCard* pick = nullptr;
        for (const OwnedCard& card : owned) {
            if (card.cardId != materialId || card.cardIndex == masterIndex || card.teamIdx >= 0 ||
                std::count(spent.begin(), spent.end(), card.cardIndex))
                continue;
            if (!pick || card.level < pick->level)
                pick = &card;
        }
        if (!pick)
            refuseWithStatus(-1);
        spent.push_back(pick->cardIndex);
    }
    // The price uses the maximum level of the card before it evolves: 30 levels and 4 materials
    // cost 30 x 4 x 100 = 12000 coins.
    const long long pay =
        static_cast<long long>(kind->maxLevel) * static_cast<long long>(target.evolveMaterials.size()) * 100;
    if (p.coins < pay)
        refuseWithStatus(-1);

    p.coins -= pay;
    // spent holds no index twice and never the master's, so each DELETE takes a different card and
    // the row updated below is still there.
    for (long long index : spent) {
        GameStatement remove(m_db, "DELETE FROM cards WHERE player_id = ? AND card_index = ?");
        remove.bind(1, p.id).bind(2, index).run();
    }
    // The evolved card keeps its index and team place and starts at level 1.
    GameStatement evolve(m_db, "UPDATE cards SET card_id = ?, level = 1, exp = 0, got_time = ? "
                               "WHERE player_id = ? AND card_index = ?");
    evolve.bind(1, evolved).bind(2, now()).bind(3, p.id).bind(4, masterIndex).run();
    markGot(p, evolved, 1);

    JSONNode cardData = JSONNode::object();
    cardData.push_back("master_index", JSONNode(masterIndex));
    JSONNode gotCard = JSONNode::object();
    gotCard.push_back("userBag_gotCards", gotCards(p));
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("bagsData", cardList(p));
    data.push_back("cardData", cardData);
    data.push_back("pay", JSONNode(pay));
    data.push_back("gotCard", gotCard);
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}
