// The helper's leader card read from a player record, the rows' element
// backgrounds, and the stamina a task costs.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "game/missions/MissionInfo.h"
#include "missions/pages/HelperCard.h"
#include "missions/pages/Tasklist.h"

namespace {

JSONNode parse(const std::string& text) {
    return *JSONNode::parse(text);
}

TEST(HelperCard, ValuesOfTheLeaderCardAndZerosWithoutOne) {
    const struct {
        const char* record;
        int attrNo, atk, restore;
    } cases[] = {
        {R"({"userInfo_headImg":{"card_id":7,"cardData":{"attrNo":3,"ATK":120,"RESTORE":45}}})", 3, 120, 45},
        {R"({"userInfo_headImg":{"card_id":7,"cardData":{"attrNo":"2","ATK":"88","RESTORE":"9"}}})", 2, 88,
         9},
        // No leader card, an empty one, one that is text, one without values:
        // every value reads 0 and nothing else is read.
        {R"({"UID":"900001"})", 0, 0, 0},
        {R"({"userInfo_headImg":{}})", 0, 0, 0},
        {R"({"userInfo_headImg":""})", 0, 0, 0},
        {R"({"userInfo_headImg":{"card_id":7,"card_exp":0}})", 0, 0, 0},
        {R"({"userInfo_headImg":{"card_id":7,"cardData":"broken"}})", 0, 0, 0},
        {R"([1,2,3])", 0, 0, 0},
    };
    for (const auto& c : cases) {
        JSONNode record = parse(c.record);
        EXPECT_EQ(getHelperCardAttrNo(record), c.attrNo) << c.record;
        EXPECT_EQ(getHelperCardAtk(record), c.atk) << c.record;
        EXPECT_EQ(getHelperCardRestore(record), c.restore) << c.record;
    }
}

// The element comes from another player's record: any number must give one
// of the backgrounds, and the five elements five different ones.
TEST(HelperCard, EveryElementHasItsOwnBackgroundAndAnythingElseTheDarkOne) {
    std::set<std::string> elements;
    for (int attrNo = 1; attrNo <= 5; ++attrNo)
        elements.insert(helperBackgroundFrameName(attrNo));
    EXPECT_EQ(elements.size(), 5u);
    for (int stray : {0, -1, 6, INT_MIN, INT_MAX})
        EXPECT_STREQ(helperBackgroundFrameName(stray), helperBackgroundFrameName(5)) << stray;
}

TEST(HelperCard, RecoveryLabelMovesWithTheContentScale) {
    EXPECT_EQ(helperRestoreLabelX(1.f), 430);
    EXPECT_EQ(helperRestoreLabelX(2.f), 580);
}

TEST(TaskCost, BraveTimesTheRulesMultiplierRoundedUpInFloat) {
    const struct {
        int brave;
        float braveMul;
        int cost;
    } cases[] = {
        {5, 1.5f, 8},
        {5, 1.f, 5},
        {3, 0.5f, 2},
        {0, 2.f, 0},
        // 10 x 1.1 is 11.0000002 in double but exactly 11 in float.
        {10, 1.1f, 11},
    };
    for (const auto& c : cases) {
        auto* task = new MissionInfo();
        task->brave = c.brave;
        task->braveMul = c.braveMul;
        EXPECT_EQ(Tasklist::staminaCost(task), c.cost) << c.brave << " x " << c.braveMul;
        task->release();
    }
}

TEST(SeriesRuleTexts, ARuleWithoutDescriptionOrUsableEndTimeShowsNoText) {
    const struct {
        const char* rule;
        const char* endtime;
        bool desc, time;
    } cases[] = {
        {R"({"desc":"经验值2倍！","expMul":2})", "4102444800", true, true},
        {R"({"desc":"经验值2倍！","expMul":2})", R"("4102444800")", true, true},
        {R"({"expMul":2})", "4102444800", false, true},
        {R"({"desc":"经验值2倍！"})", R"("soon")", true, false},
        {R"({"desc":"经验值2倍！"})", "null", true, false},
        {R"({"desc":"经验值2倍！"})", "{}", true, false},
    };
    for (const auto& c : cases) {
        auto* series = new MissionInfo();
        series->setRule(parse(c.rule));
        series->setEndtime(parse(c.endtime));
        EXPECT_EQ(!series->getRuleDesc().empty(), c.desc) << c.rule;
        EXPECT_EQ(!series->getTimeLeftText().empty(), c.time) << c.endtime;
        series->release();
    }
}

} // namespace
