#pragma once
// The card records the client reads, built from the catalogue: the values of a
// card kind at a level ("cardData"), an owned card, an enemy, a catalogue
// entry. The formulas here are the ones the client's previews assume, so a
// level, a stat or a price shown before an act is the one the act gives.
#include <string>

#include "net/json/JSONNode.h"
#include "tools/game-server/GameContent.h"

struct OwnedCard {
    long long cardIndex = 0;
    int cardId = 0;
    int level = 1;
    long long exp = 0;
    int skillLevel = 1;
    int teamIdx = -1; // -1: not in the team
    long long gotTime = 0;
};

// A stat at a level: straight from the level-1 value to the highest-level one.
int cardStatAt(const int range[2], int level, int maxLevel);
// Experience total at which a card level begins.
long long cardExpAt(const CardKind& kind, int level);
// The level a card with this much experience has (capped at maxLevel).
int cardLevelFor(const CardKind& kind, long long exp);

// "cardData" of a card kind at a level. withStartExp adds "STARTEXP" (owned
// cards); teamSums adds "attackForce" and "restore", which the social records'
// team sums read.
JSONNode cardDataRecord(const GameContent& content, const CardKind& kind, int level, bool withStartExp,
                        bool teamSums = false);
// An owned card: card_index, teamIdx, createTime/intervalTime, the instance
// values and cardData.
JSONNode ownedCardRecord(const GameContent& content, const OwnedCard& card, bool teamSums = false);
// The same with its "cardData" given, shared rather than copied (a null
// handle leaves it out, as for a kind the catalogue lacks).
JSONNode ownedCardRecord(const OwnedCard& card, const JSONNode& cardData);
// A card that is shown but not owned (a helper's leader, a drop before it is
// stored): card_index 0.
JSONNode looseCardRecord(const GameContent& content, int cardId, int level);
// One element of "allCardBaseInfo".
JSONNode catalogueRecord(const GameContent& content, const CardKind& kind);

// How long a new card counts as new on the card grid.
constexpr long long kNewCardSeconds = 86400;
