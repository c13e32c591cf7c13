// The combine screen's rules over a bag the test writes: the EXP preview with
// its element bonus truncated per material, the coin cost, the filtered
// selection, which materials may be spent at all, the request's parameters in
// slot order, and an EXP bar at the top level.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "cards/Cardbrowse.h"
#include "cards/Cardupgrade.h"
#include "common/Cardmanager.h"
#include "engine/support/CCMainThreadQueue.h"
#include "tests/common/support/CardFixtures.h"

namespace {

using namespace cardtest;

class CardupgradeRulesTest : public PooledTest {
protected:
    void SetUp() override {
        PooledTest::SetUp();
        // 12: the master (element 1, level 12) in team slot 0; 20: a team
        // member; 31 to 34 materials of element 1 or 2.
        JSONNode bag = JSONNode::array();
        for (const std::string& card : {cardText(12, 5, 1, 100, R"(,"teamIdx":0)", R"(,"LEVEL":12)"),
                                        cardText(20, 6, 1, 100, R"(,"teamIdx":1)"),
                                        cardText(31, 7, 1, 100, "", R"(,"forCombineExp":100,"LEVEL":3)"),
                                        cardText(32, 8, 2, 100, "", R"(,"forCombineExp":100,"LEVEL":3)"),
                                        cardText(33, 9, 1, 100, "", R"(,"forCombineExp":33,"LEVEL":1)"),
                                        cardText(34, 9, 1, 100, "", R"(,"forCombineExp":33,"LEVEL":1)")})
            bag.push_back(parse(card));
        Cardmanager::sharedCardmanager()->setCards(bag);
    }
    void TearDown() override {
        Cardmanager::sharedCardmanager()->setCards(JSONNode::array());
        CCMainThreadQueue::sharedQueue()->drain();
        PooledTest::TearDown();
    }
    static CCMutableArray<CCString*>* list(std::initializer_list<const char*> entries) {
        auto* out = new CCMutableArray<CCString*>();
        out->autorelease();
        for (const char* entry : entries) {
            auto* s = new CCString(entry);
            out->addObject(s);
            s->release();
        }
        return out;
    }
    static std::vector<std::string> texts(CCMutableArray<CCString*>* cards) {
        std::vector<std::string> out;
        for (CCString* s : *cards)
            out.push_back(s->str());
        return out;
    }
};

TEST_F(CardupgradeRulesTest, ExperienceAndCostOfTheMaterials) {
    struct Case {
        std::initializer_list<const char*> cards;
        int experience, cost;
    } cases[] = {
        {{"12"}, 0, 0},                 // no material: nothing to preview, nothing to pay
        {{"12", "31"}, 450, 1200},      // 100 x 3, the master's element: 1.5 times
        {{"12", "32"}, 300, 1200},      // another element
        {{"12", "33", "34"}, 98, 2400}, // 49.5 truncated per material, not 99 on the sum
        {{"12", "31", "32", "33"}, 799, 3600},
    };
    for (const Case& c : cases) {
        CCMutableArray<CCString*>* cards = list(c.cards);
        EXPECT_EQ(Cardupgrade::getCombineExp(cards), c.experience) << testing::PrintToString(texts(cards));
        EXPECT_EQ(Cardupgrade::getCombineCost(cards), c.cost) << testing::PrintToString(texts(cards));
    }
    // Ten materials at master level 12: 12 x 10 x 100.
    CCMutableArray<CCString*>* ten = list({"12", "31", "31", "31", "31", "31", "31", "31", "31", "31", "31"});
    EXPECT_EQ(Cardupgrade::getCombineCost(ten), 12000);
}

// Figures at the int's end: each product and sum is held at the 64-bit end,
// never wrapped below zero, the way the combine screen and the sale panel
// count them.
TEST_F(CardupgradeRulesTest, HugeFiguresHoldAtTheEndInsteadOfWrapping) {
    const std::string top = std::to_string(INT_MAX);
    JSONNode bag = JSONNode::array();
    for (const std::string& card :
         {cardText(40, 5, 1, 100, R"(,"teamIdx":0)", ",\"LEVEL\":" + top),
          cardText(41, 7, 1, 100, "",
                   ",\"forCombineExp\":" + top + ",\"LEVEL\":" + top + ",\"sellingPrice\":" + top),
          cardText(42, 8, 2, 100, "",
                   ",\"forCombineExp\":" + top + ",\"LEVEL\":" + top + ",\"sellingPrice\":" + top),
          cardText(43, 8, 2, 100, "", ",\"forCombineExp\":" + top + ",\"LEVEL\":2,\"sellingPrice\":" + top)})
        bag.push_back(parse(card));
    Cardmanager::sharedCardmanager()->setCards(bag);
    const long long square = 4611686014132420609LL; // INT_MAX x INT_MAX
    const long long master = 214748364700LL;        // the master's price, 100 x INT_MAX, sold too
    struct Case {
        std::initializer_list<const char*> cards;
        long long experience, cost, price;
    } cases[] = {
        // INT_MAX x INT_MAX of another element: a 64-bit figure as it is.
        {{"40", "42"}, square, 214748364700LL, master + square},
        {{"40", "43"}, 4294967294LL, 214748364700LL, master + 4294967294LL},
        // The master's element, 1.5 times: still within 64 bits.
        {{"40", "41"}, square + square / 2, 214748364700LL, master + square},
        // Two materials past the end: held there.
        {{"40", "41", "42"}, LLONG_MAX, 429496729400LL, LLONG_MAX},
    };
    for (const Case& c : cases) {
        CCMutableArray<CCString*>* cards = list(c.cards);
        EXPECT_EQ(Cardupgrade::getCombineExp(cards), c.experience) << testing::PrintToString(texts(cards));
        EXPECT_EQ(Cardupgrade::getCombineCost(cards), c.cost) << testing::PrintToString(texts(cards));
        EXPECT_EQ(Cardbrowse::getSalePrice(cards), c.price) << testing::PrintToString(texts(cards));
    }
}

TEST_F(CardupgradeRulesTest, TheFilteredSelectionKeepsSlotOrder) {
    CCMutableArray<CCString*>* selection =
        list({"12", "-1", "-1", "33", "-1", "-1", "-1", "31", "-1", "-1", "-1"});
    CCMutableArray<CCString*>* filtered = Cardupgrade::withoutEmptySlots(selection, "-1");
    EXPECT_EQ(texts(filtered), (std::vector<std::string>{"12", "33", "31"}));
    EXPECT_EQ(filtered->getObjectAtIndex(1), selection->getObjectAtIndex(3)) << "shared, not copied";
    EXPECT_EQ(Cardupgrade::withoutEmptySlots(nullptr, "-1")->count(), 0u);
    EXPECT_EQ(Cardupgrade::combineParams(filtered).write(), R"({"master":12,"slaver":[33,31]})");
}

TEST_F(CardupgradeRulesTest, OnlyMaterialsThatMayBeSpentAreKept) {
    // The master again, a team member, a card not owned, one named twice.
    CCMutableArray<CCString*>* selection =
        list({"12", "12", "20", "999", "31", "-1", "31", "32", "-1", "-1", "-1"});
    EXPECT_EQ(texts(Cardupgrade::spendableCards(selection)), (std::vector<std::string>{"12", "31", "32"}));
    EXPECT_EQ(Cardupgrade::spendableCards(list({"999", "31"}))->count(), 0u) << "a master not owned";
    EXPECT_EQ(Cardupgrade::spendableCards(list({"-1", "31"}))->count(), 0u) << "no master";
}

TEST_F(CardupgradeRulesTest, AnExpBarAtTheTopLevelIsFull) {
    struct Case {
        double exp, start, next;
        float percent;
    } cases[] = {
        {150, 100, 300, 25},  {100, 100, 300, 0},   {900, 100, 300, 100}, // a preview beyond the level
        {500, 500, 500, 100}, {600, 500, 500, 100}, {0, 0, 0, 100},       // no next level: never 0 / 0
    };
    for (const Case& c : cases) {
        const float percent = Cardupgrade::expPercent(c.exp, c.start, c.next);
        EXPECT_TRUE(std::isfinite(percent));
        EXPECT_FLOAT_EQ(percent, c.percent) << c.exp << " of " << c.start << ".." << c.next;
    }
}

} // namespace
