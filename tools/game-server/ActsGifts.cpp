// The gift box: the gifts the server made for the player (a day's system
// gift, friends' gifts), each collected once.
#include <algorithm>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// gift/awardMyGifts answers a card gift without room in the warehouse with a
// non-zero status, which the game takes as "the warehouse is full" whatever
// its value (it keeps the gift and opens the warehouse-full page).
constexpr int kWarehouseFull = 1;
// A gift no longer waiting (taken on another device, never the player's) is
// answered as collected with a kind that gives nothing: the game lets the row
// go and changes no value.
constexpr const char* kNothingToGive = "none";

// The reward kinds and their amount's name in the reply's "other".
const char* amountKey(const std::string& kind) {
    if (kind == "coins")
        return "add_icons";
    if (kind == "gems")
        return "add_gems";
    if (kind == "exp")
        return "add_exp";
    if (kind == "pt")
        return "add_pt";
    return nullptr;
}
} // namespace

void GameWorld::gainExp(Player& p, long long exp) {
    const LevelRules& levels = m_content.login.levels;
    const int levelBefore = p.level;
    p.exp += exp;
    while (p.level < levels.maxLevel && p.exp >= levels.expAt(p.level + 1))
        ++p.level;
    if (p.level > levelBefore) {
        p.power = std::max(p.power, levels.powerMaxAt(p.level));
        p.powerTime = now();
        p.friendsMax = levels.friendsMaxAt(p.level);
    }
}

ActReply GameWorld::getMyGifts(Player& p, const JSONNode& params) {
    // Page 1 is the first; the game asks for everything at once.
    const long long page = intParam(params, "pagenum", 1, 1000000);
    const long long length = intParam(params, "pagelength", 1, 10000);
    deliverMail(p);
    GameStatement query(m_db,
                        "SELECT id, title, text, time, kind, val FROM gifts "
                        "WHERE player_id = ? AND taken = 0 ORDER BY time DESC, id DESC LIMIT ? OFFSET ?");
    query.bind(1, p.id).bind(2, length).bind(3, (page - 1) * length);
    JSONNode list = JSONNode::array();
    while (query.step()) {
        JSONNode gift = JSONNode::object();
        gift.push_back("id", JSONNode(query.integer(0)));
        gift.push_back("title", JSONNode(query.text(1)));
        gift.push_back("giftWords", JSONNode(query.text(2)));
        gift.push_back("createTime", JSONNode(query.integer(3)));
        gift.push_back("giftType", JSONNode(query.text(4)));
        gift.push_back("giftQuanty", JSONNode(std::to_string(query.integer(5))));
        list.push_back(gift);
    }
    JSONNode gifts = JSONNode::object();
    gifts.push_back("result_data", list);
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("giftsData", gifts);
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

ActReply GameWorld::awardMyGifts(Player& p, const JSONNode& params) {
    const long long id = intParam(params, "giftid", 0, 1LL << 53);
    GameStatement query(m_db, "SELECT kind, val FROM gifts WHERE id = ? AND player_id = ? AND taken = 0");
    query.bind(1, id).bind(2, p.id);
    const bool waiting = query.step();
    const std::string kind = waiting ? query.text(0) : std::string();
    const long long amount = waiting ? query.integer(1) : 0;
    // A card kind the content no longer has cannot be given: the gift stays
    // for a content that has it again, and the box lets its row go.
    const bool card = waiting && kind == "card" && m_content.card(static_cast<int>(amount));
    const bool given = card || (waiting && kind != "card");
    JSONNode other = JSONNode::object();
    other.push_back("gifttype", JSONNode(given ? kind : std::string(kNothingToGive)));
    if (card) {
        if (cardCount(p) >= p.bagMax)
            refuseWithStatus(kWarehouseFull);
        addCard(p, static_cast<int>(amount), 1);
    } else if (const char* key = given ? amountKey(kind) : nullptr) {
        if (kind == "coins")
            p.coins += amount;
        else if (kind == "gems")
            p.gems += amount;
        else if (kind == "exp")
            gainExp(p, amount);
        else
            p.pt += amount;
        other.push_back(key, JSONNode(amount));
    }
    if (given) {
        GameStatement take(m_db, "UPDATE gifts SET taken = 1 WHERE id = ?");
        take.bind(1, id).run();
    }
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("other", other);
    if (card)
        data.push_back("bagsData", cardList(p));
    data.push_back("userData", userData(p));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}
