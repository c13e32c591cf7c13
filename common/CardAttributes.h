#pragma once
// The card attribute dictionary: every card the server sends (a CardRecord, with
// its display and battle values in a nested "cardData" object) is turned into a
// CardAttributes dictionary of text values, and the game reads cards only
// through it, converting the text to a number where it needs one.
//
// Values are the JSON values' text exactly as written (a number keeps its
// digits: "1.50" stays "1.50"), but for the figures the screens show and
// count with ("LEVEL", "maxLevel", "ATK", "RESTORE", "HP", "spend",
// "sellingPrice", "forCombineExp", "card_SkillLevel", "FIX_SKILLTURN", and the experience
// "card_exp", "STARTEXP", "NEXTEXP" unless written as a number of the
// figures' range, fraction and all): those hold the figure read by the one
// rule for reply figures (net/json/ReplyFigures.h: the whole part, from 0 to
// the int's end, 0 for what is no number), so every screen shows the same
// figure ("sellingPrice" 1.50 sells for 1 a level). The record itself is
// mended to the figure read; a figure not read as written (held at an end, no
// number) is named in the record's one error line. Keys the record does not carry are absent: a
// reader gets null and treats the value as missing.
#include <cstddef>
#include <string>

#include "common/ShownFigures.h"
#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCString.h"
#include "net/json/JSONNode.h"

typedef CCMutableDictionary<std::string, CCString*> CardAttributes;

// What the conversions of one list's records found amiss (records lacking
// values, figures not read as written, entries that are no cards), said in
// one error line for the list when it goes: how many, and the first.
class CardRecordFaults {
public:
    // `list` names the list in the line ("Cardmanager: the card bag").
    explicit CardRecordFaults(std::string list);
    ~CardRecordFaults();
    CardRecordFaults(const CardRecordFaults&) = delete;
    CardRecordFaults& operator=(const CardRecordFaults&) = delete;
    // One entry's fault ("card 12 lacks: HP").
    void add(const std::string& fault);
    size_t count() const { return m_count; }

private:
    std::string m_list;
    std::string m_first;
    size_t m_count = 0;
};

// A CardRecord of one of the player's cards (owned, drawn, a reward) as a new
// autoreleased dictionary: "card_index", "teamIdx", "createTime" with
// "intervalTime", "turn", "card_id", "card_exp", "card_SkillLevel",
// "card_NeedSkillLevel" from the top level, and from "cardData" the skill texts
// ("skillName", "skillDesc" from "skillDetail"; "leadskillName",
// "leadskillDesc" from "passiveSkillDetail"), "rarity" as "(" + text + ")" and
// the rest of the card kind's values. A record that is not an object, or that
// lacks values every card carries, gives what it has and logs what is missing
// (to `faults` when given, for a list's one line).
CardAttributes* createCardAttributeDictionary(const JSONNode& card, CardRecordFaults* faults = nullptr);
// The same for a fighter the player does not own (an enemy, a helper's card):
// such records show no experience bar, so "STARTEXP" is taken when present and
// not asked for.
CardAttributes* createFighterCardDictionary(const JSONNode& card);

// A card kind of the catalogue ("allCardBaseInfo" entry: "card_id", "card_exp",
// "card_SkillLevel", "card_NeedSkillLevel", "cardData") as a new autoreleased
// dictionary: the same keys as an owned card without the instance values
// ("card_index", "teamIdx", "createTime", "intervalTime", "turn") and without
// "STARTEXP".
CardAttributes* createCatalogueCardDictionary(const JSONNode& entry, CardRecordFaults* faults = nullptr);

// The owned card whose "card_index" is the same integer as index ("007" finds
// "7"): the very dictionary the card collection holds, not a copy. Null when no
// card matches or index is null.
CardAttributes* findCardByIndex(CCString* index);

// The attribute's text, or null when the card (or the key) is missing.
CCString* cardAttribute(CardAttributes* card, const std::string& key);
// The attribute as an integer (its leading decimal digits; 0 when missing).
int cardAttributeInt(CardAttributes* card, const std::string& key);
// The attribute as every screen shows a figure of its kind.
std::string shownCardFigure(CardAttributes* card, const std::string& key, FigureKind kind);

// The most rarity a card is drawn with: three rows of six stars. The game's
// rarities run from 1 past 6 (7 has a glow of its own); a rarity past three
// rows is a damaged record, not a card.
constexpr int kMostRarity = 18;
// The card's "rarityNo" read as a reply's number: 0 to kMostRarity, a value
// past either end taken as that end and one that is no whole number as 0,
// each with the reader's one error line. 0 without a card or a rarity.
int cardRarity(CardAttributes* card);
