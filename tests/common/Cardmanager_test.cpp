/*
 * Checks the shared card store: the bag, the team, the sorted index lists, the sums and evolution
 * data drawn from them, and the catalogue of card kinds. Setting a bag makes its cards readable at
 * once, while a thread sorts them and hands its result over through the main-thread queue. No main
 * loop runs here, so a test must drain that queue itself, mostly through waitForSort, before the
 * sort counts as finished. Player data and evolution rows come from the shared TelCom session,
 * which the fixture resets before and after a test.
 */
#include "common/Cardmanager.h"

#include <chrono>
#include <thread>

#include "engine/support/CCMainThreadQueue.h"
#include "net/session/TelCom.h"
#include "tests/common/support/CardFixtures.h"

using namespace cardtest;

namespace {

// Runs the main-thread queue until the newest bag's sort result is in; false
// only at a hang guard no loaded machine meets for these few thousand cards.
bool waitForSort() {
    // A steady clock is used so that a change of the system time can neither cut the wait short
    // nor stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (Cardmanager::sharedCardmanager()->isSorting()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The result is taken over by work run from this queue, so sleeping alone would never end
        // the sort. The pause is taken only when nothing was queued, which leaves the processor to
        // the sort thread.
        if (CCMainThreadQueue::sharedQueue()->drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Copies the texts out so that whole lists compare by content; the CCString pointers would compare
// by address.
std::vector<std::string> texts(CCMutableArray<CCString*>* list) {
    std::vector<std::string> out;
    for (CCString* s : *list)
        out.push_back(s->str());
    return out;
}

class CardmanagerTest : public PooledTest {
protected:
    // The session is shared as well: got cards or limits from an earlier test would otherwise
    // change what the manager reads.
    void SetUp() override {
        PooledTest::SetUp();
        TelCom::shared()->resetSession();
    }
    void TearDown() override {
        // The bag is replaced first and the queue drained after it, so that results already posted
        // are handled here and not in the middle of the next test.
        manager->setCards(JSONNode::array());
        CCMainThreadQueue::sharedQueue()->drain();
        TelCom::shared()->resetSession();
        PooledTest::TearDown();
    }
    // card_index, card_id, attrNo, ATK, extra top-level text, extra cardData text
    static JSONNode bagOf(std::initializer_list<std::string> cards) {
        JSONNode bag = JSONNode::array();
        for (const std::string& card : cards)
            bag.push_back(parse(card));
        return bag;
    }
    // Five cards: slots 0 and 2 taken, one card with a slot beyond the team.
    static JSONNode fixtureBag() {
        // Later tests count on these numbers. Values differ within each sorted key, so no order
        // hangs on how ties are broken, and cards 1 and 2 share card_id 11, which gives the
        // evolution test two copies of one material.
        return bagOf(
            {cardText(1, 11, 4, 850, R"(,"teamIdx":0)", R"(,"HP":500,"LEVEL":3,"RESTORE":10,"rarityNo":2)"),
             cardText(2, 11, 1, 900, R"(,"teamIdx":2)", R"(,"HP":300,"LEVEL":9,"RESTORE":30,"rarityNo":5)"),
             cardText(3, 12, 7, 100, R"(,"teamIdx":7)", R"(,"HP":900,"LEVEL":1,"RESTORE":20,"rarityNo":1)"),
             cardText(4, 30, 2, 600, "", R"(,"HP":100,"LEVEL":20,"RESTORE":50,"rarityNo":4)"),
             cardText(5, 13, 3, 700, "", R"(,"HP":700,"LEVEL":5,"RESTORE":40,"rarityNo":3)")});
    }
    static JSONNode userWith(const std::string& members) {
        JSONNode user = parse("{" + members + "}");
        TelCom::shared()->setUserInfo(user);
        return user;
    }

    Cardmanager* manager = Cardmanager::sharedCardmanager();
};

TEST_F(CardmanagerTest, TeamComesFromSlotsZeroToFour) {
    manager->setCards(fixtureBag());
    // The team has five places whatever the bag holds, with "-1" for a free one. Card 3 asks for
    // slot 7 and is simply left out.
    EXPECT_EQ(texts(manager->getTeam()), (std::vector<std::string>{"1", "-1", "2", "-1", "-1"}));
    EXPECT_EQ(manager->getCardCount(), 5u);
    // getCardJson takes a position in the bag, not a card_index: position 3 is the fourth card,
    // and 5 is just past the end and gives a node that does not exist.
    EXPECT_EQ(manager->getCardJson(3).find("card_index").asString(), "4");
    EXPECT_FALSE(manager->getCardJson(5).exists());
}

TEST_F(CardmanagerTest, SortedListsFollowTheirKeys) {
    manager->setCards(fixtureBag());
    ASSERT_TRUE(waitForSort());
    // attrNo is the one key in ascending order; the others put the highest value first. HP, for
    // example, runs 900, 700, 500, 300, 100, which is cards 3, 5, 1, 2, 4.
    const struct {
        const char* key;
        std::vector<std::string> order;
    } cases[] = {
        {"attrNo", {"2", "4", "5", "1", "3"}}, // ascending: fire first, the unknown 7 last
        {"ATK", {"2", "1", "5", "4", "3"}},    // 900 before 850
        {"HP", {"3", "5", "1", "2", "4"}},      {"LEVEL", {"4", "2", "5", "1", "3"}},
        {"RESTORE", {"4", "5", "2", "3", "1"}}, {"rarityNo", {"2", "4", "5", "1", "3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(manager->getSortedCardIndexes(c.key)), c.order) << c.key;
    // The lists hold the cards' own strings.
    EXPECT_EQ(manager->getSortedCardIndexes("ATK")->getObjectAtIndex(0),
              findCardByIndex(CCString::stringWithString("2"))->objectForKey("card_index"));
    EXPECT_EQ(manager->getCardDictionary()->count(), 5u);
}

TEST_F(CardmanagerTest, ListAskedForBeforeTheThreadIsBuiltAtOnce) {
    manager->setCards(fixtureBag());
    // No drain has run since setCards, so the thread's result cannot have been taken over yet and
    // the manager has to build the list itself. The same order is expected again once that result
    // is in.
    EXPECT_EQ(texts(manager->getSortedCardIndexes("LEVEL")),
              (std::vector<std::string>{"4", "2", "5", "1", "3"}));
    EXPECT_EQ(manager->getCardDictionary()->count(), 5u);
    ASSERT_TRUE(waitForSort());
    EXPECT_EQ(texts(manager->getSortedCardIndexes("LEVEL")),
              (std::vector<std::string>{"4", "2", "5", "1", "3"}));
}

TEST_F(CardmanagerTest, EmptyOrBrokenBagEmptiesTheCollection) {
    for (const char* next : {"[]", "{}", "42", "\"cards\""}) {
        // Filling the store anew in each round gives the broken bag something to clear; without
        // it, later rounds would pass on a store that was already empty.
        manager->setCards(fixtureBag());
        ASSERT_TRUE(waitForSort());
        manager->setCards(parse(next));
        // There is no wait after the second setCards: the emptied state must show at once, in the
        // lists and the dictionary too.
        EXPECT_EQ(manager->getCardCount(), 0u) << next;
        EXPECT_FALSE(manager->getCardJson(0).exists()) << next;
        EXPECT_EQ(texts(manager->getTeam()), (std::vector<std::string>(5, "-1"))) << next;
        EXPECT_EQ(manager->getSortedCardIndexes("ATK")->count(), 0u) << next;
        EXPECT_EQ(manager->getCardDictionary()->count(), 0u) << next;
        EXPECT_EQ(findCardByIndex(CCString::stringWithString("1")), nullptr) << next;
    }
}

TEST_F(CardmanagerTest, DuplicateIndexesAndBrokenEntriesDoNotBreakTheBag) {
    // Three of the five entries are objects and count as cards: the two with index 1 and the bare
    // one with index 9. The dictionary has one place per index, so it ends with two, and the first
    // card 1 (id 11) keeps its place.
    manager->setCards(bagOf({cardText(1, 11, 1, 10, R"(,"teamIdx":1)"), cardText(1, 12, 2, 20), "7", "null",
                             R"({"card_index":"9"})"}));
    ASSERT_TRUE(waitForSort());
    EXPECT_EQ(manager->getCardCount(), 3u);
    EXPECT_EQ(manager->getCardDictionary()->count(), 2u);
    EXPECT_EQ(manager->getCardDictionary()->objectForKey("1")->objectForKey("card_id")->str(), "11");
    // The sorted list keeps both cards of index 1 and also the card without cardData, so it can be
    // longer than the dictionary.
    EXPECT_EQ(manager->getSortedCardIndexes("HP")->count(), 3u);
}

TEST_F(CardmanagerTest, NewBagWhileSortingNeverMixesBags) {
    // Large bags keep the sort thread busy while the next bag arrives.
    auto bigBag = [](int firstIndex, int count) {
        // 7919 shares no factor with 1000, so the first thousand cards get each ATK from 0 to 999
        // once, in scattered order: 0, 919, 838 and so on.
        JSONNode bag = JSONNode::array();
        for (int i = 0; i < count; ++i)
            bag.push_back(parse(cardText(firstIndex + i, 100 + i % 7, 1 + i % 5, (i * 7919) % 1000)));
        return bag;
    };
    for (int round = 0; round < 3; ++round) {
        // The index ranges, 10000 to 11499 and 50000 to 50999, do not meet, so a single card of
        // the first bag in a list shows up as an index below 50000.
        manager->setCards(bigBag(10000, 1500));
        manager->setCards(bigBag(50000, 1000));
        // The sorts take turns, so a stale one posts its result, if at all,
        // before the newest one does: it has been handled by now too.
        ASSERT_TRUE(waitForSort());
        for (const char* key : {"attrNo", "ATK", "HP", "LEVEL", "RESTORE", "rarityNo"}) {
            CCMutableArray<CCString*>* list = manager->getSortedCardIndexes(key);
            ASSERT_EQ(list->count(), 1000u) << key;
            for (CCString* index : *list)
                ASSERT_GE(index->toInt(), 50000) << key;
        }
        ASSERT_EQ(manager->getCardDictionary()->count(), 1000u);
    }
}

// A page reads the store every frame while the sort thread runs and its
// result is swapped in: each read sees one whole bag, in order, never a mix.
TEST_F(CardmanagerTest, ReadsWhileTheSortRunsSeeOneWholeBag) {
    auto bag = [](int firstIndex, int count) {
        JSONNode cards = JSONNode::array();
        for (int i = 0; i < count; ++i)
            cards.push_back(parse(cardText(firstIndex + i, 100 + i % 7, 1 + i % 5, (i * 7919) % 1000)));
        return cards;
    };
    for (int round = 0; round < 4; ++round) {
        // Rounds use indexes from 10000, 20000, 30000 and 40000 with 600 to 1200 cards, so both
        // the range and the count tell one bag from another.
        const int first = 10000 * (round + 1);
        const int count = 600 + 200 * round;
        manager->setCards(bag(first, count));
        int reads = 0;
        // The body runs before the first drain, so a new bag is read at least once while its sort
        // result is still outstanding.
        do {
            ++reads;
            // Fetched again in each pass and not held across the drain below, which may put the
            // sort's result in place.
            CCMutableDictionary<std::string, CardAttributes*>* cards = manager->getCardDictionary();
            ASSERT_EQ(cards->count(), static_cast<unsigned int>(count)) << "read " << reads;
            for (const char* key : {"attrNo", "ATK"}) {
                CCMutableArray<CCString*>* list = manager->getSortedCardIndexes(key);
                ASSERT_EQ(list->count(), static_cast<unsigned int>(count)) << key;
                // The start value must let the first card pass: -1 lies below the element numbers
                // 1 to 5, and 1 << 30 far above the highest ATK of 999. Equal neighbours are
                // allowed, as hundreds of cards share an element.
                int previous = std::string(key) == "attrNo" ? -1 : 1 << 30;
                for (CCString* index : *list) {
                    ASSERT_GE(index->toInt(), first);
                    ASSERT_LT(index->toInt(), first + count);
                    // Looking up the list's index in the dictionary ties the two together: both
                    // must come from the same bag.
                    CardAttributes* card = cards->objectForKey(index->str());
                    ASSERT_NE(card, nullptr) << index->str();
                    const int value = cardAttributeInt(card, key);
                    if (std::string(key) == "attrNo")
                        ASSERT_GE(value, previous);
                    else
                        ASSERT_LE(value, previous);
                    previous = value;
                }
            }
            if (CCMainThreadQueue::sharedQueue()->drain() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (manager->isSorting() && reads < 10000);
        // The loop also ends after 10000 reads; this tells a finished sort from one that was given
        // up on.
        ASSERT_FALSE(manager->isSorting());
    }
}

TEST_F(CardmanagerTest, TeamStatsSumByElement) {
    manager->setCards(fixtureBag());
    // The new array is handed to the autorelease pool, so the test does not release it.
    CCMutableArray<CCString*>* team = new CCMutableArray<CCString*>();
    team->autorelease();
    for (const char* index : {"1", "2", "3", "-1", "99"})
        team->addObject(CCString::stringWithString(index));
    // Cards 1, 2 and 3 are summed: hp is 500 + 300 + 900 = 1700, recover 10 + 30 + 20 = 60. The
    // empty slot "-1" and the unknown card 99 add nothing. An element's entry is the ATK of its
    // cards, and card 3 with element number 7 is counted as dark.
    CardTeamStats stats = manager->getTeamStats(team);
    EXPECT_EQ(stats, (CardTeamStats{{"spend", 18},
                                    {"recover", 60},
                                    {"hp", 1700},
                                    {"fire", 900},
                                    {"water", 0},
                                    {"thuder", 0},
                                    {"light", 850},
                                    {"dark", 100},
                                    {"atk", 1850}}));
    // Without an argument the sums are those of the team in the slots, cards 1 and 2: 850 + 900 =
    // 1750.
    CardTeamStats current = manager->getTeamStats();
    EXPECT_EQ(current["atk"], 1750);
    EXPECT_EQ(current["spend"], 12);
}

TEST_F(CardmanagerTest, GotStateReadsWholeEntries) {
    // The state is 2 if "5_1" is listed, else 1 if "5_0" is, wherever they stand. "15_1" and
    // "55_1" contain "5_1" and "5_01" begins with "5_0", so a search within the text would give
    // wrong states. A missing list, or a text in its place, gives 0.
    const struct {
        const char* user;
        int state;
    } cases[] = {
        {R"("userBag_gotCards":["5_0","15_1"])", 1},
        {R"("userBag_gotCards":["5_0","5_1"])", 2},
        {R"("userBag_gotCards":["5_1","5_0"])", 2},
        {R"("userBag_gotCards":["55_1","5_01"])", 0},
        {R"("UID":"1")", 0},
        {R"("userBag_gotCards":"5_1")", 0},
    };
    for (const auto& c : cases) {
        userWith(c.user);
        EXPECT_EQ(manager->getCardGotState(5), c.state) << c.user;
    }
}

TEST_F(CardmanagerTest, MarkCardGotAppendsEachTime) {
    JSONNode user = userWith(R"("userBag_gotCards":["5_0"],"UID":"1")");
    manager->markCardGot(5);
    manager->markCardGot(5);
    JSONNode got = TelCom::shared()->getUserInfo().find("userBag_gotCards");
    // The second mark is added although the first is there already; the state stays 2 all the
    // same.
    EXPECT_EQ(got.write(), R"(["5_0","5_1","5_1"])");
    // The list was the first member, before UID, and is now the second: marking moves it to the
    // end of the player record.
    EXPECT_EQ(TelCom::shared()->getUserInfo().nameAt(1), "userBag_gotCards");
    EXPECT_EQ(manager->getCardGotState(5), 2);

    // With no list in the record, marking does not create one.
    userWith(R"("UID":"1")");
    manager->markCardGot(5);
    EXPECT_FALSE(TelCom::shared()->getUserInfo().has("userBag_gotCards"));
}

TEST_F(CardmanagerTest, LimitsReadThePlayerRecord) {
    // The second limit is written as a text and must still be read as a number.
    userWith(R"("userBag_cardMaxSize":60,"userBag_cardMaxBuySize":"140","userInfo_costVal":35)");
    EXPECT_EQ(manager->getCardMaxSize(), 60);
    EXPECT_EQ(manager->getCardMaxBuySize(), 140);
    EXPECT_EQ(manager->getCostLimit(), 35);
}

TEST_F(CardmanagerTest, EvolutionCountsOwnedMaterials) {
    // Rows are found by card_id, not card_index: card 1 has id 11 and uses the first row, card 4
    // has id 30 and meets the broken one, card 5 has id 13 and no row.
    TelCom::shared()->setSpecCombine(parse(R"({"11":[11,12,30],"30":"broken"})"));
    manager->setCards(fixtureBag());
    CCString* first = CCString::stringWithString("1");
    EXPECT_TRUE(manager->canEvolve(first));
    EXPECT_FALSE(manager->canEvolve(CCString::stringWithString("4"))); // a row that is no list
    EXPECT_FALSE(manager->canEvolve(CCString::stringWithString("5")));
    EXPECT_FALSE(manager->canEvolve(CCString::stringWithString("77")));

    std::vector<std::string> materials;
    manager->getEvolutionMaterialIds(materials, first);
    // The row's closing 30 is the card that comes out of the evolution, so it is not listed as a
    // material; getEvolutionInfo gives it under "EvolutionLater".
    EXPECT_EQ(materials, (std::vector<std::string>{"11", "12"}));

    CCMutableDictionary<std::string, CCString*>* info = manager->getEvolutionInfo(first);
    ASSERT_NE(info, nullptr);
    // Two materials with the number owned of each, plus the result's id, make three entries in one
    // dictionary.
    EXPECT_EQ(info->count(), 3u);
    EXPECT_EQ(info->objectForKey("11")->str(), "2"); // the evolving card counts too
    EXPECT_EQ(info->objectForKey("12")->str(), "1");
    EXPECT_EQ(info->objectForKey("EvolutionLater")->str(), "30");
    EXPECT_EQ(manager->getEvolutionInfo(CCString::stringWithString("5")), nullptr);
}

TEST_F(CardmanagerTest, CatalogueKeepsTheFirstOfEachKindInTextOrder) {
    auto entry = [](const char* id, const char* name) {
        return std::string(R"({"card_id":")") + id +
               R"(","card_exp":0,"card_SkillLevel":1,"card_NeedSkillLevel":1,"cardData":{"cardSize":1,"cardName":")" +
               name + R"(","FIX_SKILLTURN":3}})";
    };
    // Kind 10 comes twice and keeps the name "b"; the entry without an id and the bare 7 are
    // passed over. As ids are ordered as text, "10" stands before "2".
    manager->setCardCatalogue(parse("[" + entry("2", "a") + "," + entry("10", "b") + "," + entry("1", "c") +
                                    "," + entry("10", "dup") + R"(,{"cardData":{}},7])"));
    std::vector<std::string> ids;
    manager->getCatalogueCardIds(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "10", "2"}));
    EXPECT_EQ(manager->getCatalogueCardById(10)->objectForKey("cardName")->str(), "b");
    EXPECT_EQ(manager->getCatalogueCard("3"), nullptr);

    // The login configuration reaches the catalogue through the registry.
    TelCom::shared()->setCardCatalogueHandler(
        [](const JSONNode& entries) { Cardmanager::sharedCardmanager()->setCardCatalogue(entries); });
    // Here the entries are members of an object, not a list, and are taken just the same. The new
    // catalogue replaces the old one, so only "8" is left.
    TelCom::shared()->parseConfig(parse(R"({"allCardBaseInfo":{"x":)" + entry("8", "e") + "}}"));
    ids.clear();
    manager->getCatalogueCardIds(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"8"}));
}

} // namespace
