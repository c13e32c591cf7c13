/*
 * Runs progress actions on timers through the fixture's frames and reads the percentage back. A
 * frame of 0 s comes first in each run, because an action's first step only sets its start; the
 * later frames move it.
 */
#include "tests/engine/actions/ActionTestKit.h"

#include "engine/actions/CCProgressTo.h"
#include "engine/misc/CCProgressTimer.h"

using namespace actiontest;

namespace {

class ProgressToTest : public ActionTest {
protected:
    // A timer without a picture: the percentage is kept, nothing is drawn.
    CCProgressTimer* timerAt(float percentage) {
        auto* timer = new CCProgressTimer();
        // Hands the reference from new to the pool, so the tests never release a timer themselves.
        timer->autorelease();
        timer->setPercentage(percentage);
        return running(timer);
    }
};

} // namespace

TEST_F(ProgressToTest, PercentageFollowsTheActionsProgress) {
    struct Case {
        float start;
        float to;
        std::vector<float> afterFrames; // percentages after frames of 0 s (start), then 0.5 s each
    } cases[] = {
        {20.f, 60.f, {20.f, 40.f, 60.f}},
        {100.f, 50.f, {0.f, 25.f, 50.f}}, // a full timer counts as empty
        {80.f, 0.f, {80.f, 40.f, 0.f}},
        {0.f, 150.f, {0.f, 75.f, 100.f}}, // the timer clamps to 100
    };
    // The change is spread evenly from the start: 20 to 60 adds 40 * 0.5 = 20 by the middle. From
    // 100 to 50 the start becomes 0, so the middle is 25.
    for (const Case& c : cases) {
        CCProgressTimer* timer = timerAt(c.start);
        CCProgressTo* action = CCProgressTo::actionWithDuration(1.f, c.to);
        timer->runAction(action);
        frame(0.f);
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.afterFrames[0]) << c.start << "->" << c.to;
        frame(0.5f);
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.afterFrames[1]) << c.start << "->" << c.to;
        frame(0.5f);
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.afterFrames[2]) << c.start << "->" << c.to;
    }
}

TEST_F(ProgressToTest, CopyRunsIndependentlyAndOtherTargetsAreLeftAlone) {
    CCProgressTimer* a = timerAt(0.f);
    CCProgressTimer* b = timerAt(50.f);
    CCProgressTo* action = CCProgressTo::actionWithDuration(2.f, 100.f);
    // Copied before either one runs, so each takes its start from its own timer: after 1 s of 2,
    // one is halfway from 0 to 100, the other halfway from 50 to 100.
    auto* copy = static_cast<CCProgressTo*>(action->copy());
    // The caller owns what copy() returns; this balances it.
    copy->autorelease();
    a->runAction(action);
    b->runAction(copy);
    frame(0.f);
    frame(1.f);
    EXPECT_FLOAT_EQ(a->getPercentage(), 50.f);
    EXPECT_FLOAT_EQ(b->getPercentage(), 75.f);

    CCNode* plain = runningNode();
    plain->runAction(CCProgressTo::actionWithDuration(1.f, 50.f)); // not a timer: nothing happens
    frame(0.f);
    frame(1.f);
    // The action still runs out its time and is removed, even though it had nothing to change.
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}
