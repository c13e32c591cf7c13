#pragma once
// Cardmanager: the player's cards for the whole client. It keeps the card bag
// as the server last sent it, one CardAttributes dictionary per owned card, the
// team of five slots, lists of the cards' card_index values sorted by six keys,
// a dictionary of the cards by card_index and the catalogue of every card kind;
// and it answers the card screens' and the battle's questions about them
// (evolution, team sums, bag and cost limits, met and obtained card kinds).
//
// Sorting: each new bag starts a sort thread. The thread sorts plain numbers
// copied from the cards (never the engine objects, whose reference counts are
// not atomic) and hands the finished orders to the main thread
// (CCMainThreadQueue), where the sorted lists and the card-index dictionary are
// built and swapped in at once. A bag that arrives while a sort runs makes that
// sort stale: its result is dropped. A list or the dictionary asked for before
// the thread's result arrived is built at once on the main thread.
//
// Ownership: every getter hands out the manager's own objects, valid until the
// next setCards (or setCardCatalogue for catalogue cards); retain what you keep
// longer. Main thread only (except the sort thread's own work).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/CardAttributes.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class CCCallFunc0;
class CCNode;
class CCSprite;
class Cardsprite;

// Team sums: "spend", "recover", "hp", "fire", "water", "thuder", "light",
// "dark" and "atk" (the five element sums added up). Five cards' values, each
// an int, add up past an int: the sums are 64-bit (net/json/ReplyFigures.h).
typedef std::map<std::string, long long> CardTeamStats;

class Cardmanager : public CCObject {
public:
    // The one collection, made on first use and kept for the process. Making it
    // also hands the login configuration's "allCardBaseInfo" to it (TelCom).
    static Cardmanager* sharedCardmanager();
    // The world reset: the collection, the catalogue and the sort key go.
    static void purgeSharedCardmanager();

    // Replaces the whole collection by the bag (an array of CardRecord) and
    // starts the sort thread; returns at once. An empty bag, or one that is no
    // array or object, empties the collection. Only its first kMostCards
    // cards are kept.
    void setCards(const JSONNode& bag);
    // Cards kept of a bag: ten times the largest warehouse a player can buy
    // ("userBag_cardMaxBuySize", 200), so every real collection is whole.
    static constexpr size_t kMostCards = 2000;
    // Card kinds kept of the catalogue and of the kinds met: a real game has
    // a few hundred; the met list holds a kind once met and once obtained.
    static constexpr size_t kMostCatalogueCards = 5000;
    static constexpr size_t kMostGotCards = 2 * kMostCatalogueCards;
    // Materials read of an evolution row: an evolution takes five at most, and
    // the evolution page refuses a row of more, so it must see them.
    static constexpr size_t kMostEvolutionMaterials = 10;
    // The card list (created empty on first use). Use it for counts and
    // look-ups, never for its order.
    CCMutableArray<CardAttributes*>* getCards();
    // The bag's element at that position; a null handle beyond the bag.
    JSONNode getCardJson(unsigned int position);
    // The bag's record of the card whose "card_index" is the same integer as
    // `index` ("007" finds 7); a null handle when the bag holds none.
    JSONNode getCardJsonByIndex(const std::string& index);
    unsigned int getCardCount();
    // Five card_index texts in slot order, "-1" for an empty slot.
    CCMutableArray<CCString*>* getTeam();
    // The team comes from the cards' "teamIdx"; the record's team is ignored.
    void setTeamJson(const JSONNode& team) {}

    // Sorts the card list in place by the key (see compareCardsByKey).
    CCMutableArray<CardAttributes*>* sortCardsByKey(const std::string& key);
    // The card_index texts of every card in the key's order: "attrNo" ascending;
    // "ATK", "HP", "LEVEL", "RESTORE", "rarityNo" descending. Equal values come
    // in no defined order.
    CCMutableArray<CCString*>* getSortedCardIndexes(const std::string& key);
    // Every owned card under its "card_index" text (the first card wins when
    // two carry the same index).
    CCMutableDictionary<std::string, CardAttributes*>* getCardDictionary();
    // Whether the newest bag's sort result has not been swapped in yet.
    bool isSorting() const { return m_pendingGeneration != 0; }

    // Sums over the team (null: the current team); slots whose card is not in
    // the collection add nothing.
    CardTeamStats getTeamStats(CCMutableArray<CCString*>* team = nullptr);

    // Limits read from the session's player record.
    int getCardMaxSize();
    int getCardMaxBuySize();
    int getCostLimit();

    // The catalogue: "allCardBaseInfo" (array or object of card kinds); the
    // first entry of a card_id wins.
    void setCardCatalogue(const JSONNode& entries);
    CardAttributes* getCatalogueCard(const std::string& cardId);
    CardAttributes* getCatalogueCardById(int cardId);
    // Every card_id of the catalogue in ascending text order ("10" before "9").
    void getCatalogueCardIds(std::vector<std::string>& out);

    // Met and obtained card kinds ("userBag_gotCards" of the player record):
    // 0 neither, 1 met, 2 obtained.
    void markCardGot(int cardId);
    int getCardGotState(int cardId);

    // Evolution (the login configuration's "spec_combine": card_id -> material
    // card_ids followed by the evolved card_id).
    bool canEvolve(CCString* cardIndex);
    void getEvolutionMaterialIdsForCardId(std::vector<std::string>& out, const std::string& cardId);
    void getEvolutionMaterialIds(std::vector<std::string>& out, CCString* cardIndex);
    // Autoreleased: material card_id -> number of owned cards of that kind, and
    // "EvolutionLater" -> the evolved card_id. Null when the card cannot evolve.
    CCMutableDictionary<std::string, CCString*>* getEvolutionInfo(CCString* cardIndex);

    // ---- card pictures (common/cards/CardPictures.cpp) ----
    // Autoreleased nodes; a missing picture is logged and left out, a missing
    // frame gives null. Positions are design units.
    // The thumbnail: the picture file (null: the empty slot) on its frame, with
    // the rarity glow (3 and more), stars and, for a level above 0, the level
    // mark (100 and more: the level-maximum mark).
    static Cardsprite* createCardThumbnail(const char* picture, int rarity, int level);
    // The team leader's large picture, 250 units wide; null for a null card.
    static Cardsprite* createCardSprite(CardAttributes* card);
    // The glow of a rarity (null below 3), invisible until its rarity's delay
    // has passed, then pulsing; 5 and more with an effect behind it.
    static CCSprite* createRarityGlow(int rarity);
    static void startGlowBlink(CCNode* glow);
    static void startGlowEffect(CCNode* effect);
    // Digit marks: level 1 to 99 (above: 99; below 1: null), the level
    // maximum, the encyclopedia number 0 to 999 (above: 999; below 0: null).
    static CCNode* createLevelMark(int level);
    static CCNode* createLevelMaxMark();
    static CCNode* createViewNumberMark(int number);
    // Slot 0: the leader's large picture; slots 1 to 4: the thumbnail without
    // level; an empty slot gives the empty-card thumbnail; slots above 4: null.
    static CCNode* createTeamCardPicture(int slot);
    // Loads the thumbnail pictures of the team into the texture cache.
    static void preloadTeamImages();
    // A thumbnail with level whose long press opens the card's detail on parent.
    static Cardsprite* createCardPictureFromJson(const JSONNode& card, CCNode* parent);
    // A thumbnail with level whose tap shows the card's overview on parent.
    static Cardsprite* createCardPictureWithCallback(const JSONNode& card, CCNode* parent,
                                                     CCCallFunc0* callback, const std::string& buttonText);
    // A catalogue card kind's thumbnail without level (the empty slot when the
    // catalogue lacks it).
    static Cardsprite* createCatalogueCardPicture(const std::string& cardId);

    // The key compareCardsByKey compares by; set by sortCardsByKey.
    const std::string& getSortKey() const { return m_sortKey; }

private:
    Cardmanager();
    ~Cardmanager() override;

    // One finished sort: for each sort key, the card positions in sorted order.
    typedef std::vector<std::vector<uint32_t>> SortOrders;
    void startSortThread();
    void applySortResult(uint64_t generation, const SortOrders& orders);
    void clearCollection();
    void storeSortedList(const std::string& key, CCMutableArray<CCString*>* list);
    void rebuildCardDictionary();
    JSONNode evolutionRow(const std::string& cardId);

    JSONNode m_bag = JSONNode::object();
    CCMutableArray<CardAttributes*>* m_cards = nullptr;
    CCMutableArray<CCString*>* m_team = nullptr;
    CCMutableDictionary<std::string, CCMutableArray<CCString*>*>* m_sortedLists = nullptr;
    std::string m_sortKey = "attrNo";
    CCMutableDictionary<std::string, CardAttributes*>* m_cardDictionary = nullptr;
    CCMutableDictionary<std::string, CardAttributes*>* m_catalogue = nullptr;

    // The bag generation: every setCards makes a new one; the sort thread of an
    // older one finds itself stale and its result is dropped.
    std::atomic<uint64_t> m_generation{0};
    uint64_t m_pendingGeneration = 0; // main thread: the sort still awaited, 0 none
    // The cards as the sort thread saw them (position -> card), main thread only.
    std::vector<CardAttributes*> m_sortSnapshot;
};

// The sort's comparator under the current sort key: "attrNo" ascending, every
// other key descending, by the values' integer conversions.
bool compareCardsByKey(CardAttributes* a, CardAttributes* b);
