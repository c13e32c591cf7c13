// Durations of zero or below, missing actions and missing targets: every
// action still reaches a defined end, and no NaN reaches a node.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

// Comparisons such as kNaN <= 0 are false, so a NaN duration takes a different path from zero and
// negative ones and has a row of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a relative move along x, so the node's x divided by the offset gives the progress it was
// last given: x = 100 with the default offset means update(1). Cases that combine actions pass 10,
// which keeps the parts' contributions easy to tell apart.
CCActionInterval* moveRight(float duration, float by = 100) {
    return CCMoveBy::actionWithDuration(duration, CCPoint(by, 0));
}

class DegenerateTimingTable : public ActionTest, public ::testing::WithParamInterface<StepCase> {};

// The reader lambda returns x, y and rotation in that order, and the expected rows of the table
// are written in the same order. Rotation is read because the spawn row turns the node as well as
// moving it.
TEST_P(DegenerateTimingTable, TheNodeReachesTheEndWithoutNaN) {
    runStepCase(GetParam(), [](ColorNode* node) {
        return std::vector<float>{node->getPosition().x, node->getPosition().y, node->getRotation()};
    });
}

// The first quarter second goes into the starting step, which counts as no elapsed time. The
// second is far longer than a degenerate duration, so progress is capped at 1 and the action ends
// there.
const std::vector<float> kTwoQuarters = {0.25f, 0.25f};

// Three rows worth tracing. With rate -1 the ease yields 0.5^-1 = 2 at half time, so a move to 100
// stands at 200, and 1^-1 = 1 at the end, which brings it back to 100. In the instant repeat,
// three runs of 10 are due in the second frame: the first closes at x = 10, the second starts
// there and gets progress 3 - 1 = 2, giving 10 + 20 = 30. The zero rate of the last row fits an
// exponent of 1/0 = infinity: 0.5 gives 0 and 1 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DegenerateTimingTable,
    ::testing::Values(
        // Zero, negative and NaN durations all count as 2^-23 s: update(0) in the
        // first step, update(1) in the next.
        StepCase{
            "zeroDuration", [] { return moveRight(0); }, nullptr, kTwoQuarters, {{0, 0, 0}, {100, 0, 0}}, 2},
        StepCase{"negativeDuration",
                 [] { return moveRight(-1); },
                 nullptr,
                 kTwoQuarters,
                 {{0, 0, 0}, {100, 0, 0}},
                 2},
        StepCase{"minusInfiniteDuration",
                 [] { return moveRight(-kInf); },
                 nullptr,
                 kTwoQuarters,
                 {{0, 0, 0}, {100, 0, 0}},
                 2},
        StepCase{"nanDuration",
                 [] { return moveRight(kNaN); },
                 nullptr,
                 kTwoQuarters,
                 {{0, 0, 0}, {100, 0, 0}},
                 2},
        StepCase{"zeroStepsHoldAtTheStart",
                 [] { return moveRight(0); },
                 nullptr,
                 {0, 0, 0.25f},
                 {{0, 0, 0}, {0, 0, 0}, {100, 0, 0}},
                 3},
        StepCase{"sequenceOfDegenerateParts",
                 [] {
                     // Both parts have to finish within the second frame. The first ends at x = 10
                     // before the second starts, and since a relative move builds on the position
                     // it finds, the node ends at (10, 10).
                     return CCSequence::actionOneTwo(moveRight(-1, 10),
                                                     CCMoveBy::actionWithDuration(0, CCPoint(0, 10)));
                 },
                 nullptr,
                 kTwoQuarters,
                 {{0, 0, 0}, {10, 10, 0}},
                 2},
        StepCase{
            "spawnOfDegenerateParts",
            [] { return CCSpawn::actionOneTwo(moveRight(0, 10), CCRotateBy::actionWithDuration(-2, 90)); },
            nullptr,
            kTwoQuarters,
            {{0, 0, 0}, {10, 0, 90}},
            2},
        // All three runs fall due in one frame; the repeat catches up one run a
        // frame (extrapolating meanwhile) and ends three offsets on.
        StepCase{"repeatOfAnInstantMove",
                 [] { return CCRepeat::actionWithAction(moveRight(0, 10), 3); },
                 nullptr,
                 {0.25f, 0.25f, 0.25f, 0.25f},
                 {{0, 0, 0}, {30, 0, 0}, {30, 0, 0}, {30, 0, 0}},
                 4},
        StepCase{"repeatForeverOfAnInstantMoveAdvancesOneOffsetPerFrame",
                 [] { return CCRepeatForever::actionWithAction(moveRight(0, 10)); },
                 nullptr,
                 {0.25f, 0.25f, 0.25f},
                 {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
                 0},
        StepCase{"easeOverAnInstantMove",
                 [] { return CCEaseBounceOut::actionWithAction(moveRight(0)); },
                 nullptr,
                 kTwoQuarters,
                 {{0, 0, 0}, {100, 0, 0}},
                 2},
        // powf(0, -1) is infinite: that frame is skipped rather than written.
        StepCase{
            "negativeRateSkipsTheInfiniteFrame",
            [] { return CCEaseIn::actionWithAction(CCMoveTo::actionWithDuration(1, CCPoint(100, 0)), -1); },
            nullptr,
            {0.5f, 0.5f, 0.5f},
            {{0, 0, 0}, {200, 0, 0}, {100, 0, 0}},
            3},
        StepCase{"zeroRateOut",
                 [] { return CCEaseOut::actionWithAction(moveRight(1), 0); },
                 nullptr,
                 {0.5f, 0.5f, 0.5f},
                 {{0, 0, 0}, {0, 0, 0}, {100, 0, 0}},
                 3}),
    caseName);

// A factory given a missing part returns null instead of building a composite with a hole in it,
// so callers can test the result before running it. Null is tried in both positions of the pair
// factories, because either one alone has to be enough to refuse.
TEST_F(ActionTest, MissingActionsMakeNoComposite) {
    CCFiniteTimeAction* some = moveRight(1);
    // The list of a variadic factory ends at the first null, so a null in first place means a list
    // without actions.
    EXPECT_EQ(CCSequence::actions(nullptr), nullptr);
    EXPECT_EQ(CCSpawn::actions(nullptr), nullptr);
    EXPECT_EQ(CCSequence::actionOneTwo(some, nullptr), nullptr);
    EXPECT_EQ(CCSequence::actionOneTwo(nullptr, some), nullptr);
    EXPECT_EQ(CCSpawn::actionOneTwo(nullptr, some), nullptr);
    EXPECT_EQ(CCSpawn::actionOneTwo(some, nullptr), nullptr);
    EXPECT_EQ(CCRepeat::actionWithAction(nullptr, 2), nullptr);
    EXPECT_EQ(CCRepeatForever::actionWithAction(nullptr), nullptr);
    EXPECT_EQ(CCActionEase::actionWithAction(nullptr), nullptr);
    EXPECT_EQ(CCEaseIn::actionWithAction(nullptr, 2), nullptr);
    EXPECT_EQ(CCEaseBackOut::actionWithAction(nullptr), nullptr);
    // The node passes the missing action back as null, so a chain such as
    // runAction(CCRepeat::actionWithAction(nullptr, 2)) also ends in a null result.
    EXPECT_EQ(runningNode()->runAction(nullptr), nullptr);
}

// Every kind of action started on no target, and on an object that is not a
// node: stepped to its end without touching anything.
TEST_F(ActionTest, ActionsWithoutAUsableTargetRunToTheirEnd) {
    Receiver* receiver = new Receiver();
    // Factories are stored instead of actions because two separate instances of each kind are
    // needed: one stepped by hand without a target, one run by the manager. Apart from the
    // callback, which is instant, each one lasts one second in all, for example 4 x 0.25 for the
    // repeat.
    std::vector<std::function<CCFiniteTimeAction*()>> makers = {
        [] { return moveRight(1); },
        [] { return CCMoveTo::actionWithDuration(1, CCPoint(3, 4)); },
        [] { return CCJumpBy::actionWithDuration(1, CCPoint(3, 4), 5, 2); },
        [] {
            return CCBezierBy::actionWithDuration(
                1, ccBezierConfig{CCPoint(1, 1), CCPoint(2, 2), CCPoint(3, 3)});
        },
        [] {
            return CCBezierTo::actionWithDuration(
                1, ccBezierConfig{CCPoint(1, 1), CCPoint(2, 2), CCPoint(3, 3)});
        },
        [] { return CCRotateTo::actionWithDuration(1, 30); },
        [] { return CCRotateBy::actionWithDuration(1, 30); },
        [] { return CCScaleTo::actionWithDuration(1, 2); },
        [] { return CCScaleBy::actionWithDuration(1, 2); },
        [] { return CCFadeIn::actionWithDuration(1); },
        [] { return CCFadeOut::actionWithDuration(1); },
        [] { return CCFadeTo::actionWithDuration(1, 3); },
        [] { return CCTintTo::actionWithDuration(1, 1, 2, 3); },
        [] { return CCDelayTime::actionWithDuration(1); },
        [receiver] {
            // This callback passes its target on as a node. The receiver logs what arrives, which
            // is how the end of the test can see what was handed over in the two runs.
            return CCCallFuncN::actionWithTarget(receiver, callfuncN_selector(Receiver::callNode));
        },
        [] { return CCSequence::actionOneTwo(moveRight(0.5f), CCRotateBy::actionWithDuration(0.5f, 9)); },
        [] { return CCSpawn::actionOneTwo(moveRight(0.5f), CCFadeIn::actionWithDuration(1)); },
        [] { return CCRepeat::actionWithAction(moveRight(0.25f), 4); },
        [] { return CCEaseBackIn::actionWithAction(moveRight(1)); },
    };
    // A plain CCObject is a valid target for the manager but has no position, scale or colour, so
    // an action that treated it as a node would touch memory that is not there.
    CCObject* notANode = new CCObject();
    for (size_t i = 0; i < makers.size(); ++i) {
        CCFiniteTimeAction* loose = makers[i]();
        loose->startWithTarget(nullptr);
        // The first step counts as time 0 and four more quarters make up the second, so five steps
        // finish the longest action. The sixth steps it once past its end, which must be harmless
        // too.
        for (int f = 0; f < 6; ++f)
            loose->step(0.25f);
        EXPECT_TRUE(loose->isDone()) << "action " << i << " on no target";
        loose->stop();

        // The fresh instances all pile up on the one target and run side by side, unpaused, until
        // the frames below have ended them.
        manager->addAction(makers[i](), notANode, false);
    }
    for (int f = 0; f < 6; ++f)
        frame(0.25f);
    // A count of zero shows that the manager saw each action finish and removed it; one that never
    // reported its end would still be counted here.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(notANode), 0u);
    // The first entry comes from the hand-stepped callback with no target, the second from the
    // managed one on the plain object. Null in second place means that an object of the wrong type
    // is not passed on as a node.
    EXPECT_EQ(receiver->nodes, (std::vector<CCNode*>{nullptr, nullptr})) << "no node to pass either time";
    notANode->release();
    receiver->release();
}

} // namespace
} // namespace actiontest
