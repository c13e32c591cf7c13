// The helper's leader card read from a player record, the rows' element
// backgrounds, and the stamina a task costs.
#include <gtest/gtest.h>

#include "missions/pages/HelperCard.h"
#include "game/missions/MissionInfo.h"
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

TEST(HelperCard, ElementBackgroundsWithDarkForAnythingElse) {
    const struct {
        int attrNo;
        const char* frame;
    } cases[] = {
        {1, "public_friend_frie_bg.png"},    {2, "public_friend_water_bg.png"},
        {3, "public_friend_thunder_bg.png"}, {4, "public_friend_holy_bg.png"},
        {5, "public_friend_dark_bg.png"},    {0, "public_friend_dark_bg.png"},
        {-1, "public_friend_dark_bg.png"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(helperBackgroundFrameName(c.attrNo), c.frame) << c.attrNo;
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
