#include "common/CardAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "common/Cardmanager.h"
#include "engine/support/CCLog.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyNumber.h"

namespace {

// The figures the screens show and count with, read by the one rule for reply
// figures (net/json/ReplyFigures.h) and kept as the figure read.
constexpr const char* kWholeFigures[] = {
    "LEVEL", "maxLevel",     "ATK",           "RESTORE",         "HP",
    "spend", "sellingPrice", "forCombineExp", "card_SkillLevel", "FIX_SKILLTURN"};
// Experience, which may be written with a fraction: kept as written when it is
// a number within the figures' range, else read as the other figures are.
constexpr const char* kExperienceFigures[] = {"card_exp", "STARTEXP", "NEXTEXP"};

bool isOneOf(const std::string& key, const auto& keys) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// A number (or a text of one) in JSON's decimal form within the figures' range.
bool isDecimalFigure(const JSONNode& value) {
    if (!value.isNumber() && !value.isString())
        return false;
    const std::string text = value.asString();
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos || text[0] < '0' ||
        text[0] > '9')
        return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(number) && number >= 0 &&
           number <= static_cast<double>(kMostFigure);
}

// A value written shortly in a line.
std::string shortText(const JSONNode& value) {
    std::string text = value.write();
    return text.size() > 24 ? text.substr(0, 24) + "..." : text;
}

// Collects the names of values every card should carry but this one lacks,
// and the figures not read as written, so a broken record is reported once,
// in one line.
struct Conversion {
    CardAttributes* dict;
    std::string missing;
    std::string figures;

    void store(const std::string& key, const JSONNode& value) {
        CCString* text = new CCString(value.asString());
        dict->setObject(text, key);
        text->release();
    }
    // A member of `from`; a figure not read as written is mended in the
    // record itself, so every holder of it reads the same figure and the
    // next conversion of it has nothing to say.
    void storeMember(JSONNode from, const char* key, const JSONNode& value) {
        if (!isOneOf(key, kWholeFigures) && !(isOneOf(key, kExperienceFigures) && !isDecimalFigure(value))) {
            store(key, value);
            return;
        }
        const ReadFigure figure = readFigureSilently(value);
        if (!figure.asWritten)
            figures += (figures.empty() ? "" : ", ") + std::string(key) + " " + shortText(value) + " as " +
                       std::to_string(figure.value);
        // A fraction is read as its whole part without a word; either way
        // the record holds the figure read.
        if (value.asString() != std::to_string(figure.value))
            from.replace(key, JSONNode(figure.value));
        store(key, JSONNode(figure.value));
    }
    // A value the server sends with every card.
    void required(const JSONNode& from, const char* key) {
        JSONNode value = from.find(key);
        if (value.exists())
            storeMember(from, key, value);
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
            storeMember(from, key, value);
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
// kind" by its card_id. Its faults go to `faults` when given, else to a line
// of their own.
CardAttributes* finish(Conversion& c, const char* what, const char* idKey, CardRecordFaults* faults) {
    if (c.dict->count() == 0)
        c.missing = "everything";
    std::string fault;
    if (!c.missing.empty())
        fault = "lacks: " + c.missing;
    if (!c.figures.empty())
        fault += (fault.empty() ? "" : "; ") + std::string("figures read: ") + c.figures;
    if (!fault.empty()) {
        CCString* id = c.dict->objectForKey(idKey);
        const std::string record = std::string(what) + " " + (id ? id->getCString() : "?");
        if (faults)
            faults->add(record + " " + fault);
        else
            CCLOGERROR("%s %s", record.c_str(), fault.c_str());
    }
    c.dict->autorelease();
    return c.dict;
}

CardAttributes* convertCardRecord(const JSONNode& card, Source source, CardRecordFaults* faults) {
    Conversion c{new CardAttributes(), {}, {}};
    if (!card.isObject())
        return finish(c, "card record (not a JSON object)", "card_index", faults);
    c.required(card, "card_index");
    c.optional(card, "teamIdx");
    if (card.has("createTime")) {
        c.optional(card, "createTime");
        c.required(card, "intervalTime");
    }
    c.optional(card, "turn");
    addKindValues(c, card);
    addCardData(c, card, source);
    return finish(c, source == Source::Owned ? "card" : "fighter card", "card_index", faults);
}

} // namespace

CardAttributes* createCardAttributeDictionary(const JSONNode& card, CardRecordFaults* faults) {
    return convertCardRecord(card, Source::Owned, faults);
}

CardAttributes* createFighterCardDictionary(const JSONNode& card) {
    return convertCardRecord(card, Source::Fighter, nullptr);
}

CardAttributes* createCatalogueCardDictionary(const JSONNode& entry, CardRecordFaults* faults) {
    Conversion c{new CardAttributes(), {}, {}};
    if (!entry.isObject())
        return finish(c, "card kind (not a JSON object)", "card_id", faults);
    addKindValues(c, entry);
    addCardData(c, entry, Source::Catalogue);
    return finish(c, "card kind", "card_id", faults);
}

CardRecordFaults::CardRecordFaults(std::string list) : m_list(std::move(list)) {}

CardRecordFaults::~CardRecordFaults() {
    if (m_count == 0)
        return;
    if (m_count == 1)
        CCLOGERROR("%s: %s", m_list.c_str(), m_first.c_str());
    else
        CCLOGERROR("%s: %zu of its entries are damaged; the first: %s", m_list.c_str(), m_count,
                   m_first.c_str());
}

void CardRecordFaults::add(const std::string& fault) {
    if (m_count++ == 0)
        m_first = fault;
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

std::string shownCardFigure(CardAttributes* card, const std::string& key, FigureKind kind) {
    return shownFigure(cardAttributeInt(card, key), kind);
}

int cardRarity(CardAttributes* card) {
    CCString* text = cardAttribute(card, "rarityNo");
    if (!text)
        return 0;
    return static_cast<int>(replyInt(JSONNode(text->str()), "card rarityNo", 0, 0, kMostRarity));
}
