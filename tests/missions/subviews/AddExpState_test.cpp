// The experience state on the manual clock: one stage short of a level, a
// stage ending exactly at a level, two level-ups with the bar restarting, a
// tap mid-bar, the header following step by step, and the record replaced
// at the end.
#include "common/widgets/DValueLabel_Atlas.h"
#include "common/header/Userinfo.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "missions/result/TaskCompletedSubViewAddExp.h"
#include "net/records/PlayerRecord.h"
#include "tests/missions/subviews/ResultStatesFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using resultstates::ResultStatesTest;

// Level 3 runs from 200 to 350; the player stands at 260 (40 %).
constexpr const char* kLevelThree = R"({"exp":200,"pow":20,"cost":40})";
constexpr const char* kLevelFour = R"({"exp":350,"pow":22,"cost":43})";
constexpr const char* kLevelFive = R"({"exp":550,"pow":24,"cost":43})";

class AddExpStateGLTest : public ResultStatesTest {
protected:
    void SetUp() override {
        ResultStatesTest::SetUp();
        if (HasFatalFailure())
            return;
        showResultFrame();
        JSONNode record = TelCom::shared()->getUserInfo().duplicate();
        for (const auto& [key, value] : {std::pair<const char*, int>{"userInfo_Lv", 3},
                                         {"userInfo_Exp", 260},
                                         {"userInfo_baseExp", 200},
                                         {"userInfo_nextExp", 350}}) {
            record.erase(key);
            record.push_back(key, JSONNode(value));
        }
        TelCom::shared()->setUserInfo(record);
        header()->setLevel(3);
        header()->updateExpBar(record);
        advance(0.5);
    }
    static Userinfo* header() { return Userinfo::sharedUserinfo(); }
    // The experience state for `earned` points with the result's level table
    // and its new record (level, experience, the next level's start).
    TaskCompletedSubViewAddExp* startWith(int earned, const std::string& table, int newLevel, int newExp,
                                          int newNext) {
        JSONNode userData = *JSONNode::parse(R"({"UID":"100001","userInfo_Lv":)" + std::to_string(newLevel) +
                                             R"(,"userInfo_Exp":)" + std::to_string(newExp) +
                                             R"(,"userInfo_nextExp":)" + std::to_string(newNext) +
                                             R"(,"userInfo_Nick":"测试者","haslvup":)" + table + "}");
        makeResult(JSONNode::object(), userData);
        auto* state = makeState<TaskCompletedSubViewAddExp>();
        state->setExpLeft(earned);
        state->start();
        return state;
    }
    static int shownCount(TaskCompletedSubViewAddExp* state) {
        return std::atoi(state->getCountLabel()->getString());
    }
    std::string headerLevel() { return header()->getLevelLabel()->getString(); }
    bool tapTextShown() { return findLabel("轻触继续") != nullptr; }
};

TEST_F(AddExpStateGLTest, ExperienceShortOfALevelRunsOneStageAndTheNextTapEndsIt) {
    auto* state = startWith(50, "[]", 3, 310, 350);
    EXPECT_FLOAT_EQ(state->getBar()->getPercentage(), 40.f);
    EXPECT_NEAR(state->getBarTarget(), 73.33f, 0.01f);
    EXPECT_EQ(shownCount(state), 90);
    advance(1.6);
    EXPECT_NEAR(state->getBar()->getPercentage(), 73.33f, 0.01f);
    EXPECT_NEAR(header()->getExpBar()->getPercentage(), 73.33f, 0.01f);
    EXPECT_EQ(shownCount(state), 40); // need - add
    EXPECT_EQ(headerLevel(), "3");
    EXPECT_FALSE(tapTextShown());
    advance(0.7); // 2.2 s
    EXPECT_TRUE(tapTextShown());
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 11.mp3"), 0);
    tapAway(); // before the unlock: nothing ends
    EXPECT_EQ(m_recorder.finished, 0);
    advance(0.5);
    // The record of before the result until the state ends.
    EXPECT_EQ(getUserExp(TelCom::shared()->getUserInfo()), 260);
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(getUserExp(TelCom::shared()->getUserInfo()), 310);
}

TEST_F(AddExpStateGLTest, ExperienceEndingAtALevelPlaysTheLevelUpAndEnds) {
    const std::string table = std::string("[") + kLevelThree + "," + kLevelFour + "]";
    auto* state = startWith(90, table, 4, 350, 550);
    advance(1.6);
    EXPECT_FLOAT_EQ(state->getBar()->getPercentage(), 100.f);
    EXPECT_EQ(headerLevel(), "4");
    EXPECT_EQ(shownCount(state), 0);
    advance(0.7);
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 11.mp3"), 1);
    EXPECT_EQ(state->getPhase(), 3);
    advance(1.6); // the wave has passed, the banner stands
    EXPECT_TRUE(expectFrame("missions/result_level_up"));
    advance(1.0); // banner done: stamina refilled, maximum raised by 2
    EXPECT_EQ(state->getPhase(), 4);
    EXPECT_NE(findLabel("体力全部恢复"), nullptr);
    advance(0.6);
    EXPECT_EQ(std::string(header()->getPowerLabel()->getString()), "22/22");
    advance(0.6); // the gains, one after the other in their wait
    ASSERT_NE(findLabel("体力最大值 +2"), nullptr);
    ASSERT_NE(findLabel("召唤魔力最大值 +3"), nullptr);
    EXPECT_EQ(static_cast<CCLabelTTF*>(findLabel("召唤魔力最大值 +3"))->getOpacity(), 0);
    advance(1.5);
    EXPECT_EQ(static_cast<CCLabelTTF*>(findLabel("召唤魔力最大值 +3"))->getOpacity(), 255);
    EXPECT_FALSE(tapTextShown());
    advance(1.7); // 1.8 + 1.3 s after the gains
    EXPECT_TRUE(tapTextShown());
    advance(0.6);
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(getUserLevel(TelCom::shared()->getUserInfo()), 4);
}

TEST_F(AddExpStateGLTest, TwoLevelUpsRestartTheBarForTheNextStage) {
    const std::string table = std::string("[") + kLevelThree + "," + kLevelFour + "," + kLevelFive + "]";
    auto* state = startWith(300, table, 5, 560, 800);
    advance(2.3);
    tapAway(); // the banner stops where it stands
    EXPECT_EQ(state->getPhase(), 4);
    advance(5.0);
    EXPECT_FALSE(state->isBusy());
    EXPECT_EQ(state->getExpLeft(), 210);
    tapAway();
    EXPECT_EQ(state->getLevelIndex(), 2);
    EXPECT_FLOAT_EQ(state->getBar()->getPercentage(), 0.f);
    EXPECT_FLOAT_EQ(state->getBarTarget(), 100.f);
    EXPECT_EQ(shownCount(state), 200);
    EXPECT_EQ(findLabel("体力全部恢复"), nullptr); // the overlay cleared
    advance(1.0);
    EXPECT_TRUE(expectFrame("missions/result_exp_bar"));
    advance(8.0);
    tapAway();
    // Stage 3 reads its end from the new record: 10 of 250.
    EXPECT_EQ(state->getLevelIndex(), 3);
    EXPECT_FLOAT_EQ(state->getBar()->getPercentage(), 0.f);
    EXPECT_FLOAT_EQ(state->getBarTarget(), 4.f);
    EXPECT_EQ(state->getExpLeft(), 0);
    advance(3.0);
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(headerLevel(), "5");
}

TEST_F(AddExpStateGLTest, ATapMidBarJumpsToItsEndAndGoesOnToTheLevelUp) {
    const std::string table = std::string("[") + kLevelThree + "," + kLevelFour + "]";
    auto* state = startWith(120, table, 4, 380, 550);
    advance(0.4);
    tapAway();
    EXPECT_FLOAT_EQ(state->getBar()->getPercentage(), 100.f);
    EXPECT_EQ(shownCount(state), 0);
    EXPECT_EQ(state->getPhase(), 3);
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 11.mp3"), 1);
    // The header keeps its own time.
    EXPECT_EQ(headerLevel(), "3");
    advance(1.2);
    EXPECT_EQ(headerLevel(), "4");
}

TEST_F(AddExpStateGLTest, AtTutorialStepZeroNineteenTheTutorialAdvancesWhenTheGainsShow) {
    JSONNode player = TelCom::shared()->getUserInfo().duplicate();
    player.erase("userInfo_missionIdx");
    player.push_back("userInfo_missionIdx", JSONNode(0));
    TelCom::shared()->setUserInfo(player);
    Novice::purge();
    Novice::sharedNovice()->setSingleStep(19);
    const std::string table = std::string("[") + kLevelThree + "," + kLevelFour + "]";
    startWith(90, table, 4, 350, 550);
    advance(5.9); // the level-up and the stamina: the gains show at 5.8 s
    EXPECT_TRUE(Novice::sharedNovice()->isStep(0, 19));
    advance(1.7); // 0.1 s before the end of their wait
    EXPECT_TRUE(Novice::sharedNovice()->isStep(0, 20));
}

// A level without span shows the bar full, and bad data never turns the
// count backwards or opens a stage that cannot end.
TEST_F(AddExpStateGLTest, ALevelWithoutSpanShowsTheBarFull) {
    auto* state =
        startWith(50, R"([{"exp":260,"pow":20,"cost":40},{"exp":260,"pow":20,"cost":40}])", 3, 310, 350);
    EXPECT_FLOAT_EQ(state->getBar()->getPercentage(), 100.f);
    EXPECT_FLOAT_EQ(state->getBarTarget(), 100.f);
    EXPECT_EQ(state->getExpLeft(), 50);
    advance(8.0);
    tapAway(); // the next stage: from the new record, short of its level
    EXPECT_EQ(state->getLevelIndex(), 2);
    EXPECT_EQ(state->getExpLeft(), 0);
}

// A result rising forty levels plays the first few level-ups and then ends
// with the record it brings, saying once that it left the rest out.
TEST_F(AddExpStateGLTest, AResultOfManyLevelUpsPlaysAFewAndEnds) {
    std::string table = "[";
    for (int level = 0; level <= 40; ++level)
        table += (level ? "," : "") + std::string(R"({"exp":)") + std::to_string(200 + 150 * level) +
                 R"(,"pow":)" + std::to_string(20 + level) + R"(,"cost":40})";
    table += "]";
    LogCapture log;
    auto* state = startWith(150 * 40, table, 43, 6200, 6350);
    int taps = 0;
    int levelIndex = 0; // read before each tap: the tap that ends the state lets it go
    for (; m_recorder.finished == 0 && taps < 200; ++taps) {
        advance(1.0);
        levelIndex = state->getLevelIndex();
        tapAway();
    }
    EXPECT_EQ(m_recorder.finished, 1) << "still playing after " << taps << " taps";
    EXPECT_EQ(levelIndex, TaskCompletedSubViewAddExp::kShownLevelUps + 1);
    EXPECT_EQ(log.count(CCLogLevel::Warning, "level-ups"), 1u);
    EXPECT_EQ(getUserLevel(TelCom::shared()->getUserInfo()), 43);
    EXPECT_EQ(headerLevel(), "43");
}

} // namespace
