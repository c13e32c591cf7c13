#include "common/CardAttributes.h"

#include <initializer_list>

#include "common/Cardmanager.h"
#include "engine/support/CCLog.h"
#include "net/json/ReplyNumber.h"

namespace {

// Collects the names of values every card should carry but this one lacks, so
// a broken record is reported once, in one line.
struct Conversion {
    CardAttributes* dict;
    std::string missing;

    void store(const std::string& key, const JSONNode& value) {
        CCString* text = new CCString(value.asString());
        dict->setObject(text, key);
        text->release();
    }
    // A value the server sends with every card.
    void required(const JSONNode& from, const char* key) {
        JSONNode value = from.find(key);
        if (value.exists())
            store(key, value);
        else
            missing += missing.empty() ? key : std::string(", ") + key;
    }
    void required(const JSONNode& from, std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            required(from, key);
    }
    void optional(const JSONNode& from, const char* key) {
        JSONNode value = from.find(key);
        if (value.exists())
            store(key, value);
    }
    // "skillDetail" / "passiveSkillDetail": used only when it is an object.
    void skillTexts(const JSONNode& cardData, const char* detailKey, const char* nameKey,
                    const char* descKey) {
        JSONNode detail = cardData.find(detailKey);
        if (!detail.isObject())
            return;
        store(nameKey, detail.find("skillName"));
        store(descKey, detail.find("skillDesc"));
    }
};

// The top-level values of a record shared by owned cards and card kinds.
void addKindValues(Conversion& c, const JSONNode& record) {
    c.required(record, {"card_id", "card_exp", "card_SkillLevel", "card_NeedSkillLevel"});
}

// Where a record comes from decides what it must carry: catalogue entries
// always have "cardSize" and "FIX_SKILLTURN" and never "STARTEXP"; only an
// owned card has an experience bar, so only it must have "STARTEXP".
enum class Source { Owned, Fighter, Catalogue };

// The "cardData" values.
void addCardData(Conversion& c, const JSONNode& record, Source source) {
    const bool catalogue = source == Source::Catalogue;
    JSONNode cardData = record.find("cardData");
    if (!cardData.isObject()) {
        c.missing += c.missing.empty() ? "cardData" : ", cardData";
        return;
    }
    c.skillTexts(cardData, "skillDetail", "skillName", "skillDesc");
    c.skillTexts(cardData, "passiveSkillDetail", "leadskillName", "leadskillDesc");
    if (catalogue)
        c.required(cardData, "cardSize");
    else
        c.optional(cardData, "cardSize");
    c.required(cardData, {"forCombineExp", "cardName", "cardImage", "rarityNo"});
    c.optional(cardData, "rarityColor");
    JSONNode rarity = cardData.find("rarity");
    if (rarity.exists())
        // append rather than "(" + a temporary: GCC 12 at -O2 warns of a false overlap there.
        c.store("rarity", JSONNode(std::string("(").append(rarity.asString()).append(")")));
    else
        c.required(cardData, "rarity");
    c.required(cardData, {"LEVEL", "sellingPrice", "maxLevel", "attrNo", "cardType", "ATK", "RESTORE",
                          "spend", "HP", "NEXTEXP"});
    if (source == Source::Owned)
        c.required(cardData, "STARTEXP");
    else if (source == Source::Fighter)
        c.optional(cardData, "STARTEXP");
    c.required(cardData, "skill");
    if (catalogue)
        c.required(cardData, "FIX_SKILLTURN");
    else
        c.optional(cardData, "FIX_SKILLTURN");
    c.required(cardData, "passiveSkill");
}

// what / idKey name the record in the log: "card" by its card_index, "card
// kind" by its card_id.
CardAttributes* finish(Conversion& c, const char* what, const char* idKey) {
    if (c.dict->count() == 0)
        c.missing = "everything";
    if (!c.missing.empty()) {
        CCString* id = c.dict->objectForKey(idKey);
        CCLOGERROR("%s %s lacks: %s", what, id ? id->getCString() : "?", c.missing.c_str());
    }
    c.dict->autorelease();
    return c.dict;
}

CardAttributes* convertCardRecord(const JSONNode& card, Source source) {
    Conversion c{new CardAttributes(), {}};
    if (!card.isObject())
        return finish(c, "card record (not a JSON object)", "card_index");
    c.required(card, "card_index");
    c.optional(card, "teamIdx");
    if (card.has("createTime")) {
        c.optional(card, "createTime");
        c.required(card, "intervalTime");
    }
    c.optional(card, "turn");
    addKindValues(c, card);
    addCardData(c, card, source);
    return finish(c, source == Source::Owned ? "card" : "fighter card", "card_index");
}

} // namespace

CardAttributes* createCardAttributeDictionary(const JSONNode& card) {
    return convertCardRecord(card, Source::Owned);
}

CardAttributes* createFighterCardDictionary(const JSONNode& card) {
    return convertCardRecord(card, Source::Fighter);
}

CardAttributes* createCatalogueCardDictionary(const JSONNode& entry) {
    Conversion c{new CardAttributes(), {}};
    if (!entry.isObject())
        return finish(c, "card kind (not a JSON object)", "card_id");
    addKindValues(c, entry);
    addCardData(c, entry, Source::Catalogue);
    return finish(c, "card kind", "card_id");
}

CardAttributes* findCardByIndex(CCString* index) {
    if (!index)
        return nullptr;
    const int wanted = index->toInt();
    for (CardAttributes* card : *Cardmanager::sharedCardmanager()->getCards()) {
        CCString* own = card->objectForKey("card_index");
        if (own && own->toInt() == wanted)
            return card;
    }
    return nullptr;
}

CCString* cardAttribute(CardAttributes* card, const std::string& key) {
    return card ? card->objectForKey(key) : nullptr;
}

int cardAttributeInt(CardAttributes* card, const std::string& key) {
    CCString* text = cardAttribute(card, key);
    return text ? text->toInt() : 0;
}

int cardRarity(CardAttributes* card) {
    CCString* text = cardAttribute(card, "rarityNo");
    if (!text)
        return 0;
    return static_cast<int>(replyInt(JSONNode(text->str()), "card rarityNo", 0, 0, kMostRarity));
}
