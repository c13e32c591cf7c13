// The experience bar's stages read from a task result's level table, and
// from the player's record where the table has nothing.
#include <climits>

#include "game/missions/MissionResultInfo.h"
#include "missions/result/ResultLevelStages.h"
#include "net/records/PlayerRecord.h"
#include "tests/missions/support/MissionFixtures.h"

namespace {

using missiontest::parse;

class ResultLevelStagesTest : public missiontest::MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // Level 3 from 200 to 350, 260 experience so far.
        TelCom::shared()->setUserInfo(
            parse(R"({"UID":"10001","userInfo_Exp":260,"userInfo_baseExp":200,"userInfo_nextExp":350})"));
        result = MissionResultInfo::create(JSONNode::object());
    }
    MissionResultInfo* result = nullptr;
};

// Two level-ups with experience left: 3 -> 5, the new record ends in level 5.
TEST_F(ResultLevelStagesTest, StagesRunThroughTheTableAndTheNewRecordAfterIt) {
    result->setHasLevelUp(parse(R"([{"exp":200,"pow":30,"cost":40},{"exp":350,"pow":32,"cost":43},
                                    {"exp":550,"pow":35,"cost":43}])"));
    result->setUserData(parse(R"({"userInfo_Exp":600,"userInfo_baseExp":550,"userInfo_nextExp":800})"));
    struct Stage {
        int start, base, next, pow, cost;
    } expected[] = {{260, 200, 350, 2, 3}, {350, 350, 550, 3, 0}, {550, 550, 800, 0, 0}};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const Stage& s = expected[i - 1];
        EXPECT_EQ(getStageStartExp(result, i), s.start);
        EXPECT_EQ(getStageBaseExp(result, i), s.base);
        EXPECT_EQ(getStageNextExp(result, i), s.next);
        EXPECT_EQ(getLevelPowGain(result, i), s.pow);
        EXPECT_EQ(getLevelCostGain(result, i), s.cost);
    }
}

// A restored result carries no table: the record's values, no gains; a
// table that ends early (or a stage past it) never reads past its end.
TEST_F(ResultLevelStagesTest, WithoutEntriesTheRecordGivesTheValues) {
    for (const char* table : {"null", "[]", R"({"exp":1})"}) {
        SCOPED_TRACE(table);
        result->setHasLevelUp(parse(table));
        EXPECT_EQ(getStageStartExp(result, 1), 260);
        EXPECT_EQ(getStageBaseExp(result, 1), 200);
        EXPECT_EQ(getStageNextExp(result, 1), 350);
        EXPECT_EQ(getStageStartExp(result, 2), 0);
        EXPECT_EQ(getLevelPowGain(result, 1), 0);
        EXPECT_EQ(getLevelCostGain(result, 1), 0);
    }
    result->setHasLevelUp(parse(R"([{"exp":200,"pow":30}])"));
    EXPECT_EQ(getStageNextExp(result, 1), 350); // no new record: the session's
    EXPECT_EQ(getStageBaseExp(result, 5), 200);
    EXPECT_EQ(getStageNextExp(result, 5), 350);
    EXPECT_EQ(getLevelPowGain(result, 1), 0);
    // A table whose levels go down adds nothing to the stamina.
    result->setHasLevelUp(parse(R"([{"exp":200,"pow":30},{"exp":350,"pow":20}])"));
    EXPECT_EQ(getLevelPowGain(result, 1), 0);
}

// A level's gains are differences of two figures of the reply, each read as
// every figure is (whole, never below 0): held to an int, never wrapped to a
// negative or a small gain.
TEST_F(ResultLevelStagesTest, GainsOfFiguresAtTheEndsOfTheRangeAreHeld) {
    result->setHasLevelUp(parse(R"([{"exp":200,"pow":-2147483648,"cost":-5},
                                    {"exp":350,"pow":2147483647,"cost":100}])"));
    EXPECT_EQ(getLevelPowGain(result, 1), INT_MAX);
    EXPECT_EQ(getLevelCostGain(result, 1), 100) << "a cost below zero reads as 0";
}

TEST_F(ResultLevelStagesTest, PercentIsFullForALevelWithoutSpanAndStaysWithinTheBar) {
    EXPECT_FLOAT_EQ(getStagePercent(260, 200, 350), 40.f);
    EXPECT_FLOAT_EQ(getStagePercent(300, 300, 300), 100.f);
    EXPECT_FLOAT_EQ(getStagePercent(100, 200, 350), 0.f);
    EXPECT_FLOAT_EQ(getStagePercent(900, 200, 350), 100.f);
}

TEST_F(ResultLevelStagesTest, TheNewRecordReplacesTheSessionsOnlyWhenItHoldsSomething) {
    applyResultUserData(result);
    EXPECT_EQ(getUserExp(TelCom::shared()->getUserInfo()), 260);
    result->setUserData(parse(R"({"UID":"10001","userInfo_Exp":600})"));
    applyResultUserData(result);
    EXPECT_EQ(getUserExp(TelCom::shared()->getUserInfo()), 600);
}

} // namespace
