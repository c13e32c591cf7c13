/*
 * Works out a card's figures from its kind and level and turns cards into JSON records. Experience
 * and level are tied together by cardExpAt, on which both the level search and the experience
 * fields rest. The records are built in layers: cardDataRecord makes the part that depends on kind
 * and level, and the owned, loose and catalogue records wrap it with the fields of the single
 * card. Nothing is kept between calls.
 */
#include "tools/game-server/CardRecords.h"

#include <algorithm>

// Goes in a straight line from range[0] at level 1 to range[1] at maxLevel, dropping fractions.
// For 100 to 205 with maxLevel 11, level 4 gives 100 + 105 * 3 / 10 = 131.
int cardStatAt(const int range[2], int level, int maxLevel) {
    // A kind with a single level would make the divisor below 0.
    if (maxLevel <= 1)
        return range[0];
    level = std::clamp(level, 1, maxLevel);
    // Multiplied in long long, and before dividing: dividing first would give 0 for every level
    // below the highest.
    return range[0] +
           static_cast<int>(static_cast<long long>(range[1] - range[0]) * (level - 1) / (maxLevel - 1));
}

// The total experience at which a level begins, not the step from the one before. With expPerLevel
// 10, levels 1 to 4 begin at 0, 10, 40 and 90.
long long cardExpAt(const CardKind& kind, int level) {
    const long long n = std::max(0, level - 1);
    return static_cast<long long>(kind.expPerLevel) * n * n;
}

// The reverse of cardExpAt: the highest level whose beginning has been reached, capped at
// maxLevel. With expPerLevel 10, 89 gives level 3 and 90 gives level 4.
int cardLevelFor(const CardKind& kind, long long exp) {
    int level = 1;
    while (level < kind.maxLevel && exp >= cardExpAt(kind, level + 1))
        ++level;
    return level;
}

namespace {
// An id without an entry still yields both keys, with empty texts.
JSONNode skillDetail(const GameContent& content, int id) {
    JSONNode detail = JSONNode::object();
    auto it = content.skills.find(id);
    detail.push_back("skillName", JSONNode(it == content.skills.end() ? "" : it->second.name));
    detail.push_back("skillDesc", JSONNode(it == content.skills.end() ? "" : it->second.desc));
    return detail;
}
} // namespace

JSONNode cardDataRecord(const GameContent& content, const CardKind& kind, int level, bool withStartExp,
                        bool teamSums) {
    JSONNode data = JSONNode::object();
    // A kind without a skill gets no detail object, though its number still goes out under "skill"
    // below.
    if (kind.skill > 0)
        data.push_back("skillDetail", skillDetail(content, kind.skill));
    if (kind.passiveSkill > 0)
        data.push_back("passiveSkillDetail", skillDetail(content, kind.passiveSkill));
    const int atk = cardStatAt(kind.atk, level, kind.maxLevel);
    const int restore = cardStatAt(kind.restore, level, kind.maxLevel);
    const int hp = cardStatAt(kind.hp, level, kind.maxLevel);
    data.push_back("cardSize", JSONNode(kind.cardSize));
    data.push_back("forCombineExp", JSONNode(kind.forCombineExp));
    data.push_back("cardName", JSONNode(kind.name));
    data.push_back("cardImage", JSONNode(kind.cardImage));
    data.push_back("rarityNo", JSONNode(kind.rarityNo));
    data.push_back("rarity", JSONNode(kind.rarity));
    data.push_back("LEVEL", JSONNode(level));
    data.push_back("sellingPrice", JSONNode(kind.sellingPrice));
    data.push_back("maxLevel", JSONNode(kind.maxLevel));
    data.push_back("attrNo", JSONNode(kind.attrNo));
    data.push_back("cardType", JSONNode(kind.cardType));
    data.push_back("ATK", JSONNode(atk));
    data.push_back("RESTORE", JSONNode(restore));
    data.push_back("spend", JSONNode(kind.spend));
    data.push_back("HP", JSONNode(hp));
    // At the highest level the bar is full: the next level's experience is
    // that of the highest level itself.
    data.push_back("NEXTEXP", JSONNode(cardExpAt(kind, std::min(level + 1, kind.maxLevel))));
    // Together with NEXTEXP this marks the ends of the experience bar: 40 and 90 at level 3 with
    // expPerLevel 10. At the highest level both are equal.
    if (withStartExp)
        data.push_back("STARTEXP", JSONNode(cardExpAt(kind, level)));
    data.push_back("skill", JSONNode(kind.skill));
    data.push_back("FIX_SKILLTURN", JSONNode(kind.skillTurn));
    data.push_back("passiveSkill", JSONNode(kind.passiveSkill));
    if (teamSums) {
        // The same two figures as ATK and RESTORE, repeated under other keys.
        data.push_back("attackForce", JSONNode(atk));
        data.push_back("restore", JSONNode(restore));
    }
    return data;
}

// A card whose kind is not in the content still gets a record; the empty node passed on is what
// the exists() test below leaves out.
JSONNode ownedCardRecord(const GameContent& content, const OwnedCard& card, bool teamSums) {
    const CardKind* kind = content.card(card.cardId);
    return ownedCardRecord(card,
                           kind ? cardDataRecord(content, *kind, card.level, true, teamSums) : JSONNode());
}

JSONNode ownedCardRecord(const OwnedCard& card, const JSONNode& cardData) {
    JSONNode record = JSONNode::object();
    record.push_back("card_index", JSONNode(card.cardIndex));
    // A negative teamIdx means the card stands in no slot, and the key is then absent.
    if (card.teamIdx >= 0)
        record.push_back("teamIdx", JSONNode(card.teamIdx));
    record.push_back("createTime", JSONNode(card.gotTime));
    record.push_back("intervalTime", JSONNode(kNewCardSeconds));
    record.push_back("card_id", JSONNode(card.cardId));
    record.push_back("card_exp", JSONNode(card.exp));
    record.push_back("card_SkillLevel", JSONNode(card.skillLevel));
    record.push_back("card_NeedSkillLevel", JSONNode(0));
    if (cardData.exists())
        record.push_back("cardData", cardData);
    return record;
}

// Describes a card nobody owns by filling a temporary OwnedCard. Its experience is set to the
// beginning of the level, so that level and experience agree.
JSONNode looseCardRecord(const GameContent& content, int cardId, int level) {
    OwnedCard card;
    card.cardId = cardId;
    card.level = level;
    const CardKind* kind = content.card(cardId);
    card.exp = kind ? cardExpAt(*kind, level) : 0;
    JSONNode record = ownedCardRecord(content, card, true);
    // The card was never obtained, so the two time fields that ownedCardRecord writes are taken
    // out again.
    record.erase("createTime");
    record.erase("intervalTime");
    return record;
}

// Shows the kind as a fresh card: level 1, no experience, skill level 1. It has no card_index,
// since it stands for no single card.
JSONNode catalogueRecord(const GameContent& content, const CardKind& kind) {
    JSONNode record = JSONNode::object();
    record.push_back("card_id", JSONNode(kind.cardId));
    record.push_back("card_exp", JSONNode(0));
    record.push_back("card_SkillLevel", JSONNode(1));
    record.push_back("card_NeedSkillLevel", JSONNode(0));
    record.push_back("cardData", cardDataRecord(content, kind, 1, false));
    return record;
}
