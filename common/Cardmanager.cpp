/*
 * Turns the card bag of the server's reply into card objects and answers look-ups, team sums and
 * evolution questions from them. setCards rebuilds everything: it clears the old state, builds the
 * cards, fills the team slots and starts a detached thread that sorts plain numbers. That thread
 * posts its orders back to the main thread, where applySortResult turns them into card_index lists
 * and the card dictionary. A generation counter, raised by each clearCollection, tells a late
 * result that its bag is gone. Getters called before the result arrives build the list or
 * dictionary they need themselves. The catalogue is separate and survives a new bag, but not the
 * world reset.
 */
#include "common/Cardmanager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/session/TelCom.h"
#include "engine/support/CCWorldReset.h"

namespace {

// A card_index's number: digits only ("007" is 7); nothing for other text.
std::optional<long long> cardIndexNumber(const std::string& text) {
    // from_chars takes a leading minus but no plus and no spaces, so the minus is refused
    // separately. "12" gives 12; "-5", "+5", "12a", empty text and a number past long long give
    // nothing. The empty test stands first because text[0] is read right after it.
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || text[0] == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The sort keys, in the order the sort thread fills them.
const char* const kSortKeys[] = {"attrNo", "ATK", "HP", "LEVEL", "RESTORE", "rarityNo"};
constexpr size_t kSortKeyCount = sizeof kSortKeys / sizeof kSortKeys[0];

// "attrNo" runs fire to dark; every other key strongest first.
bool sortsAscending(const std::string& key) {
    // Both sorters, the thread's and compareCardsByKey, ask here, so a list built on demand and
    // one built by the thread run in the same direction.
    return key == "attrNo";
}

// One sort at a time: a stale thread still sorting holds the next one back
// only until its next key, where it finds itself stale and stops.
std::mutex& sortMutex() {
    static std::mutex* mutex = new std::mutex(); // outlives threads still ending at exit
    return *mutex;
}

Cardmanager* s_manager = nullptr;
// False before the first use and again after each world reset; it decides whether
// sharedCardmanager has to register again.
bool s_catalogueHandlerInstalled = false;

// The caller gets no reference of its own: a container that is to keep the text must hold it
// before the autorelease takes effect.
CCString* newText(const std::string& text) {
    CCString* s = new CCString(text);
    s->autorelease();
    return s;
}

} // namespace

Cardmanager* Cardmanager::sharedCardmanager() {
    if (!s_manager)
        s_manager = new Cardmanager();
    if (!s_catalogueHandlerInstalled) {
        // The world reset empties the collection and the session registry
        // drops this handler after it: the first use after a reset installs
        // it again (a catalogue that came meanwhile is handed over then).
        s_catalogueHandlerInstalled = true;
        ccRegisterWorldPurge("Cardmanager", kCCPurgeCommon, &Cardmanager::purgeSharedCardmanager);
        // Installing the handler can run it at once when a catalogue has already come, and the
        // handler calls sharedCardmanager again. The flag and s_manager are both set by then, so
        // the inner call goes straight to the return; with the flag set afterwards the calls would
        // nest without end.
        TelCom::shared()->setCardCatalogueHandler(
            [](const JSONNode& entries) { Cardmanager::sharedCardmanager()->setCardCatalogue(entries); });
    }
    return s_manager;
}

void Cardmanager::purgeSharedCardmanager() {
    // Kept, not deleted: a sort thread may still hold it; emptied instead, so
    // that thread finds its bag stale.
    if (!s_manager)
        return;
    // This raises the generation, which is what makes a running sort stop or its posted result be
    // dropped.
    s_manager->clearCollection();
    // clearCollection leaves the bag alone, so it is replaced here; otherwise getCardJson would go
    // on handing out the old player's records.
    s_manager->m_bag = JSONNode::object();
    s_manager->m_sortKey = "attrNo";
    if (s_manager->m_catalogue)
        s_manager->m_catalogue->release();
    s_manager->m_catalogue = nullptr;
    s_catalogueHandlerInstalled = false;
}

Cardmanager::Cardmanager() = default;

Cardmanager::~Cardmanager() {
    clearCollection();
    if (m_catalogue)
        m_catalogue->release();
}

// Shared by setCards, the reset and the destructor. It drops what was derived from the bag, but
// not the bag itself, the sort key or the catalogue. Every pointer is set to null after its
// release, because the getters take null as the sign to build anew.
void Cardmanager::clearCollection() {
    if (m_cards)
        m_cards->release();
    if (m_team)
        m_team->release();
    if (m_sortedLists)
        m_sortedLists->release();
    if (m_cardDictionary)
        m_cardDictionary->release();
    m_cards = nullptr;
    m_team = nullptr;
    m_sortedLists = nullptr;
    m_cardDictionary = nullptr;
    // Whatever sort is running now belongs to a bag that is gone.
    ++m_generation;
    m_pendingGeneration = 0;
    // The snapshot holds bare pointers to cards that m_cards kept alive, so it has to be emptied
    // together with that list.
    m_sortSnapshot.clear();
}

// The order matters: clearing comes first so that the new generation exists before startSortThread
// reads it, and the cards are complete before their values are copied. On an empty or unusable bag
// the method returns early, no thread starts and isSorting stays false.
void Cardmanager::setCards(const JSONNode& bag) {
    clearCollection();
    if (!bag.isArray() && !bag.isObject()) {
        CCLOGERROR("Cardmanager: the card bag is no list; the collection is empty now");
        m_bag = JSONNode::array();
        return;
    }
    // An empty bag is the player's whole bag too: forget the old one, or its
    // cards would still be handed out. A bag past its bound is kept cut, so
    // the rest goes with the reply.
    const ReplyList cards(bag, "the card bag", kMostCards);
    // The caller may pass the manager's own bag to rebuild from it; then there is nothing to
    // replace.
    if (!bag.sameNode(m_bag))
        m_bag = cards.entries();
    if (cards.empty())
        return;

    m_cards = new CCMutableArray<CardAttributes*>(static_cast<unsigned int>(cards.size()));
    std::set<int> indexes;
    CardRecordFaults faults("Cardmanager: the card bag");
    for (size_t i = 0; i < cards.size(); ++i) {
        JSONNode record = cards[i];
        if (!record.isObject()) {
            faults.add("entry " + std::to_string(i) + " is not a card; skipped");
            continue;
        }
        CardAttributes* card = createCardAttributeDictionary(record, &faults);
        CCString* index = card->objectForKey("card_index");
        // A repeated card_index is only logged: the card still joins the list and is counted. The
        // comparison is by number, so "7" and "007" are duplicates.
        if (index && !indexes.insert(index->toInt()).second)
            CCLOGERROR("Cardmanager: the bag holds card_index %s more than once", index->getCString());
        // The team is gathered from the cards: "teamIdx" 2 puts this card's index in the third
        // slot. Values outside 0 to 4 leave the team unchanged, and when two cards name one slot
        // the later card in the bag takes it.
        CCString* slot = card->objectForKey("teamIdx");
        if (slot && index) {
            const int position = slot->toInt();
            if (position >= 0 && position <= 4)
                getTeam()->replaceObjectAtIndex(static_cast<unsigned int>(position), index);
        }
        m_cards->addObject(card);
    }
    // Created before the thread starts, since applySortResult drops a result when there is no
    // dictionary to put it in.
    m_sortedLists = new CCMutableDictionary<std::string, CCMutableArray<CCString*>*>();
    startSortThread();
}

void Cardmanager::startSortThread() {
    // The thread gets plain numbers: one row of the six keys' values per card.
    std::vector<std::array<int, kSortKeyCount>> rows;
    rows.reserve(m_cards->count());
    // Positions in the thread's orders refer to this copy, not to m_cards: sortCardsByKey may
    // reorder m_cards while the thread works, and the positions would then point at other cards.
    m_sortSnapshot.assign(m_cards->begin(), m_cards->end());
    for (CardAttributes* card : m_sortSnapshot) {
        std::array<int, kSortKeyCount> row{};
        for (size_t k = 0; k < kSortKeyCount; ++k)
            row[k] = cardAttributeInt(card, kSortKeys[k]);
        rows.push_back(row);
    }
    // setCards has just raised the counter through clearCollection, so the value is at least 1 and
    // cannot be mistaken for the 0 that means no sort is awaited.
    const uint64_t generation = m_generation.load();
    m_pendingGeneration = generation;
    // The queue is made here, on the main thread: making it registers its world
    // purge, which must never happen on the sort thread.
    CCMainThreadQueue* queue = CCMainThreadQueue::sharedQueue();

    // The thread owns its rows and touches the manager only through the atomic generation. It is
    // detached, so nobody waits for it; that works because the shared manager is never deleted.
    std::thread([this, queue, generation, rows = std::move(rows)] {
        std::lock_guard<std::mutex> lock(sortMutex());
        SortOrders orders(kSortKeyCount);
        for (size_t k = 0; k < kSortKeyCount; ++k) {
            if (m_generation.load() != generation)
                return; // a newer bag came
            std::vector<uint32_t>& order = orders[k];
            order.resize(rows.size());
            // The positions are sorted, not the rows, so one set of rows serves all keys. With ATK
            // values 30, 50 and 40 the order starts as 0, 1, 2 and ends as 1, 2, 0.
            std::iota(order.begin(), order.end(), 0u);
            const bool ascending = sortsAscending(kSortKeys[k]);
            // The comparison must stay strict: with <= or >= equal values would each come before
            // the other, which std::sort does not allow.
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return ascending ? rows[a][k] < rows[b][k] : rows[a][k] > rows[b][k];
            });
        }
        // This check only spares a useless post. A new bag can still arrive between the post and
        // its turn on the main thread, so applySortResult checks again.
        if (m_generation.load() != generation)
            return;
        queue->post([this, generation, orders = std::move(orders)] { applySortResult(generation, orders); });
    }).detach();
}

// Runs on the main thread, where setCards runs too, so the bag cannot change between the check and
// the end. A matching generation also means that m_sortSnapshot belongs to these orders and its
// cards are still alive.
void Cardmanager::applySortResult(uint64_t generation, const SortOrders& orders) {
    if (generation != m_pendingGeneration || !m_sortedLists)
        return; // stale: a newer bag replaced it
    for (size_t k = 0; k < kSortKeyCount; ++k) {
        // A list built on demand meanwhile has the same cards; screens may hold it.
        if (m_sortedLists->objectForKey(kSortKeys[k]))
            continue;
        CCMutableArray<CCString*>* list =
            new CCMutableArray<CCString*>(static_cast<unsigned int>(orders[k].size()));
        for (uint32_t position : orders[k])
            list->addObject(m_sortSnapshot[position]->objectForKey("card_index"));
        storeSortedList(kSortKeys[k], list);
        list->release();
    }
    // Comes after the loop on purpose: the "attrNo" list is stored by now, so the rebuild finds it
    // ready and does not sort again.
    if (!m_cardDictionary)
        rebuildCardDictionary();
    // From here isSorting answers false, and the borrowed card pointers are no longer needed.
    m_pendingGeneration = 0;
    m_sortSnapshot.clear();
}

CCMutableArray<CardAttributes*>* Cardmanager::getCards() {
    if (!m_cards)
        m_cards = new CCMutableArray<CardAttributes*>();
    return m_cards;
}

// The position counts the bag's own entries. It does not match a position in getCards, which
// leaves out entries that are no cards and changes its order with each sort.
JSONNode Cardmanager::getCardJson(unsigned int position) {
    return m_bag.at(position);
}

JSONNode Cardmanager::getCardJsonByIndex(const std::string& index) {
    const std::optional<long long> wanted = cardIndexNumber(index);
    if (!wanted)
        return JSONNode();
    // Walks the bag until a position does not exist. A record whose card_index is no number yields
    // an empty optional, which never equals the wanted number, so it is passed over.
    for (unsigned int position = 0; m_bag.at(position).exists(); ++position) {
        JSONNode record = m_bag.at(position);
        if (record.isObject() && cardIndexNumber(record.find("card_index").asString()) == wanted)
            return record;
    }
    return JSONNode();
}

unsigned int Cardmanager::getCardCount() {
    return getCards()->count();
}

// All five slots are filled with "-1" at once, because setCards replaces entries by position and
// needs them to exist.
CCMutableArray<CCString*>* Cardmanager::getTeam() {
    if (!m_team) {
        m_team = new CCMutableArray<CCString*>(5);
        for (int i = 0; i < 5; ++i)
            m_team->addObject(newText("-1"));
    }
    return m_team;
}

// The key comes from the shared manager because std::sort passes only the two cards; it must
// therefore be set before a sort and stay unchanged during it.
bool compareCardsByKey(CardAttributes* a, CardAttributes* b) {
    const std::string& key = Cardmanager::sharedCardmanager()->getSortKey();
    const int va = cardAttributeInt(a, key);
    const int vb = cardAttributeInt(b, key);
    return sortsAscending(key) ? va < vb : va > vb;
}

CCMutableArray<CardAttributes*>* Cardmanager::sortCardsByKey(const std::string& key) {
    // Set before the sort, since the comparator reads it. It stays in force afterwards, so
    // getSortKey reports the last key sorted by.
    m_sortKey = key;
    CCMutableArray<CardAttributes*>* cards = getCards();
    std::sort(cards->begin(), cards->end(), compareCardsByKey);
    return cards;
}

// Any list under the key is removed first, so the new one takes its place whatever setObject does
// with a key already in use. The caller keeps its own reference and releases it afterwards.
void Cardmanager::storeSortedList(const std::string& key, CCMutableArray<CCString*>* list) {
    if (!m_sortedLists)
        m_sortedLists = new CCMutableDictionary<std::string, CCMutableArray<CCString*>*>();
    m_sortedLists->removeObjectForKey(key);
    m_sortedLists->setObject(list, key);
}

// A stored list is returned as it is. Otherwise the list is built here, which also reorders the
// card list and changes the sort key; callers must not count on either staying put. Keys beyond
// the thread's six work too and are kept until the next bag.
CCMutableArray<CCString*>* Cardmanager::getSortedCardIndexes(const std::string& key) {
    if (m_sortedLists)
        if (CCMutableArray<CCString*>* list = m_sortedLists->objectForKey(key))
            return list;
    CCMutableArray<CardAttributes*>* cards = sortCardsByKey(key);
    CCMutableArray<CCString*>* list = new CCMutableArray<CCString*>(cards->count());
    for (CardAttributes* card : *cards)
        list->addObject(card->objectForKey("card_index"));
    storeSortedList(key, list);
    // The dictionary still holds the list, so the pointer stays valid for the caller.
    list->release();
    return list;
}

void Cardmanager::rebuildCardDictionary() {
    CCMutableArray<CCString*>* indexes = getSortedCardIndexes("attrNo");
    if (m_cardDictionary)
        m_cardDictionary->release();
    m_cardDictionary = new CCMutableDictionary<std::string, CardAttributes*>();
    // The card each index finds (findCardByIndex: the first of that number in
    // the card list), without a walk of the list per index.
    std::unordered_map<int, CardAttributes*> firstByNumber;
    // emplace keeps the entry already there, so of two cards with one number the earlier in the
    // list stays.
    for (CardAttributes* card : *getCards())
        if (CCString* own = card->objectForKey("card_index"))
            firstByNumber.emplace(own->toInt(), card);
    for (CCString* index : *indexes) {
        auto found = firstByNumber.find(index->toInt());
        if (found != firstByNumber.end())
            m_cardDictionary->setObject(found->second, index->str());
    }
}

CCMutableDictionary<std::string, CardAttributes*>* Cardmanager::getCardDictionary() {
    if (!m_cardDictionary)
        rebuildCardDictionary();
    return m_cardDictionary;
}

// A card's ATK is added to the sum of its own element only; "atk" is formed from the five element
// sums at the end, so each card counts in it once.
CardTeamStats Cardmanager::getTeamStats(CCMutableArray<CCString*>* team) {
    static const char* const kElements[] = {"dark", "fire", "water", "thuder", "light"};
    CardTeamStats stats;
    // Every key is set to 0 first, so a caller finds all nine even for an empty team.
    for (const char* key : {"spend", "recover", "hp", "fire", "water", "thuder", "light", "dark", "atk"})
        stats[key] = 0;
    if (!team)
        team = getTeam();
    for (CCString* index : *team) {
        if (!index || index->str() == "-1")
            continue;
        CardAttributes* card = findCardByIndex(index);
        if (!card)
            continue;
        const auto add = [&stats](const char* key, int value) { stats[key] = addFigures(stats[key], value); };
        add("spend", cardAttributeInt(card, "spend"));
        add("recover", cardAttributeInt(card, "RESTORE"));
        add("hp", cardAttributeInt(card, "HP"));
        const int element = cardAttributeInt(card, "attrNo");
        // attrNo is the position in kElements for 1 to 4: a card with attrNo 2 and ATK 300 adds
        // 300 to "water". Any other value, 5 and 0 included, goes to position 0, "dark".
        add(kElements[element >= 1 && element <= 4 ? element : 0], cardAttributeInt(card, "ATK"));
    }
    long long atk = 0;
    for (const char* key : kElements)
        atk = addFigures(atk, stats[key]);
    stats["atk"] = atk;
    return stats;
}

int Cardmanager::getCardMaxSize() {
    return static_cast<int>(replyFigure(TelCom::shared()->getUserInfo().find("userBag_cardMaxSize"),
                                        "user info userBag_cardMaxSize"));
}

int Cardmanager::getCardMaxBuySize() {
    return static_cast<int>(replyFigure(TelCom::shared()->getUserInfo().find("userBag_cardMaxBuySize"),
                                        "user info userBag_cardMaxBuySize"));
}

int Cardmanager::getCostLimit() {
    return static_cast<int>(
        replyFigure(TelCom::shared()->getUserInfo().find("userInfo_costVal"), "user info userInfo_costVal"));
}

// The old catalogue goes before the new entries are looked at, so a reply that is no list leaves
// an empty catalogue and not the previous one. Catalogue cards handed out earlier are no longer
// valid unless retained.
void Cardmanager::setCardCatalogue(const JSONNode& entries) {
    if (m_catalogue)
        m_catalogue->release();
    m_catalogue = new CCMutableDictionary<std::string, CardAttributes*>();
    if (!entries.isArray() && !entries.isObject()) {
        CCLOGERROR("Cardmanager: the card catalogue is no list; it is empty now");
        return;
    }
    const ReplyList kinds(entries, "allCardBaseInfo", kMostCatalogueCards);
    CardRecordFaults faults("Cardmanager: the card catalogue");
    for (size_t i = 0; i < kinds.size(); ++i) {
        JSONNode entry = kinds[i];
        const std::string id = entry.find("card_id").asString();
        if (id.empty()) {
            faults.add("entry " + std::to_string(i) + " has no card_id; skipped");
            continue;
        }
        if (!m_catalogue->objectForKey(id))
            m_catalogue->setObject(createCatalogueCardDictionary(entry, &faults), id);
    }
}

CardAttributes* Cardmanager::getCatalogueCard(const std::string& cardId) {
    return m_catalogue ? m_catalogue->objectForKey(cardId) : nullptr;
}

CardAttributes* Cardmanager::getCatalogueCardById(int cardId) {
    return getCatalogueCard(std::to_string(cardId));
}

// Appends to the caller's list without emptying it; with no catalogue the list stays as it was.
void Cardmanager::getCatalogueCardIds(std::vector<std::string>& out) {
    if (!m_catalogue)
        return;
    for (const std::string& id : m_catalogue->allKeys())
        out.push_back(id);
}

void Cardmanager::markCardGot(int cardId) {
    JSONNode user = TelCom::shared()->getUserInfo();
    JSONNode got = user.find("userBag_gotCards");
    if (!got.exists())
        return;
    if (!got.isArray()) {
        CCLOGERROR("Cardmanager: userBag_gotCards is no list; card %d not recorded", cardId);
        return;
    }
    // Card 57 is recorded as "57_1", which getCardGotState reads as 2. An earlier "57_0" stays in
    // the list, since obtained outranks met there.
    got.push_back(JSONNode(std::to_string(cardId) + "_1"));
    user.erase("userBag_gotCards");
    user.push_back("userBag_gotCards", got);
}

// Whole texts are compared, so "17_1" does not count for card 7. A "7_0" does not end the search,
// because a "7_1" may follow it and would raise the answer from 1 to 2.
int Cardmanager::getCardGotState(int cardId) {
    JSONNode got = TelCom::shared()->getUserInfo().find("userBag_gotCards");
    const std::string digits = std::to_string(cardId);
    const std::string met = digits + "_0";
    const std::string obtained = digits + "_1";
    int state = 0;
    for (JSONNode kind : ReplyList(got, "userBag_gotCards", kMostGotCards)) {
        const std::string entry = kind.asString();
        if (entry == obtained)
            return 2;
        if (entry == met)
            state = 1;
    }
    return state;
}

// A kind without a row gives a null handle silently; a malformed row is logged and gives one too.
// A row that exists is thus always a non-empty array, and callers need only test exists().
JSONNode Cardmanager::evolutionRow(const std::string& cardId) {
    JSONNode row = TelCom::shared()->getSpecCombine().find(cardId);
    if (row.exists() && (!row.isArray() || row.empty())) {
        CCLOGERROR("Cardmanager: the evolution row of card kind %s is no list of card kinds", cardId.c_str());
        return JSONNode();
    }
    return row;
}

bool Cardmanager::canEvolve(CCString* cardIndex) {
    CCString* id = cardAttribute(findCardByIndex(cardIndex), "card_id");
    return id && evolutionRow(id->str()).exists();
}

void Cardmanager::getEvolutionMaterialIdsForCardId(std::vector<std::string>& out, const std::string& cardId) {
    // Every entry but the last, which is the evolved card.
    const ReplyList row(evolutionRow(cardId), "config spec_combine row", kMostEvolutionMaterials + 1);
    // The test for held entries keeps the unsigned 0 - 1 from wrapping to a huge number when there
    // is no row. A row of 6 entries gives 5 materials; a row of 15 gives 10, the bound.
    // Subtracting from held() and not from size() keeps the last material when the row was cut.
    const size_t materials =
        row.held() > 0 ? std::min({row.size(), row.held() - 1, kMostEvolutionMaterials}) : 0;
    for (size_t i = 0; i < materials; ++i)
        out.push_back(std::to_string(replyInt(row[i], "config spec_combine material", 0, 0, INT_MAX)));
}

void Cardmanager::getEvolutionMaterialIds(std::vector<std::string>& out, CCString* cardIndex) {
    CCString* id = cardAttribute(findCardByIndex(cardIndex), "card_id");
    if (id)
        getEvolutionMaterialIdsForCardId(out, id->str());
}

CCMutableDictionary<std::string, CCString*>* Cardmanager::getEvolutionInfo(CCString* cardIndex) {
    CCString* id = cardAttribute(findCardByIndex(cardIndex), "card_id");
    JSONNode row = id ? evolutionRow(id->str()) : JSONNode();
    if (!row.exists())
        return nullptr;
    auto* info = new CCMutableDictionary<std::string, CCString*>();
    info->autorelease();
    std::vector<std::string> materials;
    getEvolutionMaterialIdsForCardId(materials, id->str());
    // Each material starts at "0", so a kind the player does not own still appears in the result.
    for (const std::string& material : materials)
        info->setObject(newText("0"), material);
    // evolutionRow lets no empty row through, so the last position exists. The whole row is used
    // here, not a bounded list, because the evolved card stands at its very end.
    info->setObject(newText(std::to_string(replyInt(row.at(heldReplyEntries(row) - 1),
                                                    "config spec_combine result", 0, 0, INT_MAX))),
                    "EvolutionLater");
    // Counts owned cards per material kind: two cards of a kind take its text from "0" to "1" to
    // "2". The evolving card is counted as well when its own kind is among the materials.
    for (CardAttributes* card : *getCards()) {
        CCString* kind = card->objectForKey("card_id");
        // "EvolutionLater" shares the dictionary with the counts; this keeps a card_id of that
        // text from counting up the evolved card's entry.
        if (!kind || kind->str() == "EvolutionLater")
            continue;
        CCString* count = info->objectForKey(kind->str());
        if (!count)
            continue;
        // The new text is made before the removal, which may drop the last reference to count.
        CCString* more = newText(std::to_string(count->toInt() + 1));
        info->removeObjectForKey(kind->str());
        info->setObject(more, kind->str());
    }
    return info;
}
