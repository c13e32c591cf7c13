// The battle tutorial's hooks: neutral outside the tutorial, and at their
// steps they move the tutorial on or hold the battle's flow; the battle's
// start plays its sound 1.1 s in and, at (0,1), holds the normal start while
// the next box comes 1.075 s later.
#include <gtest/gtest.h>

#include "battle/DragonViewHost.h"
#include "battle/tutorial/DragonNovice.h"
#include "game/tutorial/Novice.h"
#include "common/popups/DAlert.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCNotificationCenter.h"
#include "tests/battle/board/BoardFixture.h"

namespace {

using boardtest::BoardGLTest;

// Only the start sound matters to these tests, so it alone is counted. The pause menu always reads
// as closed, and the other calls do nothing.
class RecordingViewHost : public DragonViewHost {
public:
    bool isPauseMenuClosed() override { return true; }
    void openPauseMenu() override {}
    void closePauseMenu() override {}
    void leaveAfterExit() override {}
    void playStartSound() override { ++startSounds; }
    void playBossMusicAfter(float) override {}
    int startSounds = 0;
};

// The tests here run the hooks on a scene with a view host of their own. Each one gets its
// tutorial from tutorialAt, then calls a hook and looks at the answer, the step or the count of
// sounds.
class DragonNoviceHooksGLTest : public BoardGLTest {
protected:
    void SetUp() override {
        BoardGLTest::SetUp();
        // GoogleTest calls TearDown even after a skipped or failed SetUp, so uninstall and purge
        // can be reached without the host having been installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        DragonViewHost::install(&host);
    }
    void TearDown() override {
        // The host is a member of the fixture, so it is taken out before the fixture is destroyed.
        DragonViewHost::uninstall(&host);
        DragonNovice::purge();
        BoardGLTest::TearDown();
    }
    // The tutorial at a step; the battle tutorial made afresh on the scene.
    DragonNovice* tutorialAt(int main, int single) {
        // The order matters. The machine reads its main step from the player record when it is
        // created, so the record is set first, then the old machine is purged and a new one made.
        // The record holds no single step, so that is set by hand.
        JSONNode record = JSONNode::object();
        record.push_back("userInfo_missionIdx", JSONNode(main));
        TelCom::shared()->setUserInfo(record);
        Novice::purge();
        DragonNovice::purge();
        Novice::sharedNovice()->setSingleStep(single);
        DragonNovice* novice = DragonNovice::shared();
        // Actions advance only on a node in a running scene, so without this the delayed start
        // sound would not come when a test steps the time.
        scene->addChild(novice);
        return novice;
    }
    static bool at(int main, int single) { return Novice::sharedNovice()->isStep(main, single); }
    // The speech boxes the steps opened.
    void closeBoxes() {
        CCArray* children = scene->getChildren();
        // Counts down because removing a child shifts those after it. The count is cast to int so
        // that the loop can end at -1, which is also where it starts when there is no child array.
        for (int i = children ? static_cast<int>(children->count()) - 1 : -1; i >= 0; --i)
            if (auto* box = dynamic_cast<DAlert*>(children->objectAtIndex(static_cast<unsigned int>(i))))
                box->removeFromParentAndCleanup(true);
    }
    RecordingViewHost host;
};

TEST_F(DragonNoviceHooksGLTest, OutsideTheTutorialEveryHookLetsTheBattleRun) {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    // The machine registers an observer of its own even when the tutorial is over. Making it
    // before the count means tutorialAt swaps one machine for another, so a difference could only
    // come from DragonNovice.
    Novice::sharedNovice();
    const unsigned int observers = centre->observerCount();
    // Main step 8 is the first at which the tutorial no longer counts as active.
    DragonNovice* novice = tutorialAt(8, 0);
    EXPECT_EQ(centre->observerCount(), observers) << "no observer once the tutorial is over";
    EXPECT_FALSE(novice->onBattleStart());
    EXPECT_EQ(novice->numberOfRunningActions(), 0u);
    EXPECT_FALSE(novice->isScriptedBoard());
    EXPECT_EQ(novice->getInitialLayout(), "");
    EXPECT_FALSE(novice->checkBoardTarget());
    EXPECT_FALSE(novice->holdCombatStep());
    EXPECT_TRUE(novice->isAttackFollowUpAllowed());
    EXPECT_TRUE(novice->isWaveAdvanceAllowed());
    EXPECT_TRUE(novice->isSkillFollowUpAllowed());
    EXPECT_TRUE(novice->isPauseAllowed());
    EXPECT_TRUE(novice->skillConfirmHasCancel());
    // Two seconds go well past the 1.1 s at which a tutorial battle would have played its sound.
    step(2.0);
    EXPECT_EQ(host.startSounds, 0);
}

TEST_F(DragonNoviceHooksGLTest, TheFirstBattleHoldsItsStartAndPlaysItsSoundItself) {
    DragonNovice* novice = tutorialAt(0, 1);
    EXPECT_TRUE(novice->onBattleStart());
    EXPECT_TRUE(at(0, 2)) << "the step moves at once";
    // The two steps stand on either side of the 1.1 s delay: nothing at 1.0 s, the sound by 1.15
    // s.
    step(1.0);
    EXPECT_EQ(host.startSounds, 0);
    step(0.15);
    EXPECT_EQ(host.startSounds, 1);

    // Any later battle of the tutorial starts normally, with the tutorial's sound.
    novice = tutorialAt(1, 2);
    EXPECT_FALSE(novice->onBattleStart());
    step(1.2);
    // The host counts over both battles, so 2 means one sound from each.
    EXPECT_EQ(host.startSounds, 2);
    EXPECT_TRUE(at(1, 2));
}

TEST_F(DragonNoviceHooksGLTest, HooksMoveTheStepOnOrHoldTheFlowAtTheirStepsOnly) {
    // Steps where a hook acts stand beside ones where it does not: holdCombatStep answers true at
    // (0,14) and moves to 15, but leaves (0,13) alone. The two kinds of bool hook read in opposite
    // ways: true from holdCombatStep holds the battle, while false from an allowed hook holds it.
    const struct {
        const char* hook;
        int main, single;
        // Hooks that return nothing leave this at false.
        bool answer; // what a bool hook answers
        int singleAfter;
    } cases[] = {
        {"holdCombatStep", 0, 14, true, 15},
        {"holdCombatStep", 0, 13, false, 13},
        {"enemyHitsLanded", 0, 16, false, 17},
        {"enemyHitsLanded", 3, 3, false, 4},
        {"enemyHitsLanded", 6, 6, false, 7},
        {"enemyHitsLanded", 6, 5, false, 5},
        {"attackFollowUp", 3, 3, false, 3},
        {"attackFollowUp", 3, 4, true, 4},
        {"waveAdvance", 0, 15, false, 15},
        {"waveAdvance", 3, 4, false, 4},
        {"waveAdvance", 0, 16, true, 16},
        {"waveEntered", 0, 3, false, 4},
        {"waveEntered", 6, 8, false, 9},
        {"waveEntered", 6, 7, false, 7},
        {"playerTurn", 1, 7, false, 8},
        {"playerTurn", 1, 8, false, 8},
        {"teamHealed", 1, 11, false, 12},
        {"skillApplied", 6, 5, false, 6},
        {"skillFollowUp", 6, 6, false, 6},
        {"skillFollowUp", 6, 7, true, 7},
        {"pause", 5, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hook << " at (" << c.main << "," << c.single << ")");
        DragonNovice* novice = tutorialAt(c.main, c.single);
        const std::string hook = c.hook;
        bool answer = false;
        // A name in the table must match one of these branches exactly, since an unmatched one
        // calls no hook and leaves the answer false.
        if (hook == "holdCombatStep")
            answer = novice->holdCombatStep();
        else if (hook == "enemyHitsLanded")
            novice->onEnemyHitsLanded();
        else if (hook == "attackFollowUp")
            answer = novice->isAttackFollowUpAllowed();
        else if (hook == "waveAdvance")
            answer = novice->isWaveAdvanceAllowed();
        else if (hook == "waveEntered")
            novice->onWaveEntered();
        else if (hook == "playerTurn")
            novice->onPlayerTurn();
        else if (hook == "teamHealed")
            novice->onTeamHealed();
        else if (hook == "skillApplied")
            novice->onSkillApplied();
        else if (hook == "skillFollowUp")
            answer = novice->isSkillFollowUpAllowed();
        else if (hook == "pause")
            answer = novice->isPauseAllowed();
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(at(c.main, c.singleAfter)) << Novice::sharedNovice()->getSingleStep();
        step(0.1);
        // The cases share one scene, so boxes opened by one are removed before the next.
        closeBoxes();
        DragonNovice::purge();
    }
}

} // namespace
