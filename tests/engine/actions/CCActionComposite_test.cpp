/*
 * Checks in what order and with what progress sequences, spawns and repeats drive the actions
 * inside them. Recorder actions log their start, updates and stop to a shared journal, and
 * callbacks log a call through a Receiver, so a single list shows how the parts interleave. The
 * table test builds a composite, steps it through the given frames, then compares the whole
 * journal and the frame at which it was first done. The remaining tests cover durations, lists of
 * one action, and the special behaviour of an endless repeat.
 */
#include "engine/actions/CCActionComposite.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CCActionInstant.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

using Journal = std::vector<std::string>;

// A composite run on a node, stepped frame by frame: what its inner actions
// see, in order, and the frame after which it is done.
struct CompositeCase {
    // Also becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Gets the test's receiver so that callbacks have something to call. Cases made purely of
    // recorders ignore it.
    std::function<CCAction*(Receiver*)> make;
    std::vector<float> frames;
    // Entries read name:start, name:stop or name:progress, and a callback through the receiver
    // adds a bare "call".
    Journal expected;
    size_t doneAfter; // frames until the composite is done (0: never within the frames)
};

// GoogleTest picks this up when it prints the parameter. Without it a failure would show the raw
// bytes of the struct.
void PrintTo(const CompositeCase& c, std::ostream* os) {
    *os << c.name;
}

class CompositeTimingTest : public ActionTest, public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(CompositeTimingTest, InnerActionsSeeTheGivenProgressAndStops) {
    const CompositeCase& c = GetParam();
    Receiver* receiver = new Receiver();
    CCAction* action = c.make(receiver);
    // The manager drops the action once it is done, while the loop below goes on asking isDone, so
    // the test needs a reference of its own.
    action->retain();
    runningNode()->runAction(action);
    size_t doneAt = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        frame(c.frames[i]);
        // Zero stands for not done yet, which is why the frame is stored counting from one. The
        // check on doneAt keeps the first such frame even though the action stays done in later
        // ones.
        if (!doneAt && action->isDone())
            doneAt = i + 1;
    }
    // Comparing the full list after the last frame catches an extra, missing or swapped entry,
    // including anything logged after the end.
    EXPECT_EQ(journal(), c.expected);
    EXPECT_EQ(doneAt, c.doneAfter);
    action->release();
    receiver->release();
}

CCFiniteTimeAction* call(Receiver* receiver) {
    return CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::call));
}

// A finite repeat that lands exactly on a whole number logs progress 0 and closes the run in the
// next frame: with quarter steps, total 1.0 logs a:0, and 1.25 logs a:1, a:stop, a:start, a:0.25.
// When late it closes one run a frame: at 2.5 the second run gets 2.5 - 1 = 1.5. The endless
// repeat works differently. At 1.5 seconds it logs a:1, a:start and a:0, with no stop between runs
// and the extra half second dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, CompositeTimingTest,
    ::testing::Values(
        CompositeCase{"sequenceHandsOverAtTheSplit",
                      [](Receiver*) {
                          // Two equal parts put the split at 1 / (1 + 1) = 0.5. In the sixth frame
                          // 1.25 of 2 seconds have passed, so the second part sees (0.625 - 0.5) /
                          // 0.5 = 0.25. The second a:stop comes from stopping the sequence, which
                          // stops both parts again.
                          return CCSequence::actionOneTwo(Recorder::make("a", 1), Recorder::make("b", 1));
                      },
                      {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                      {"a:start", "a:0", "a:0.25", "a:0.5", "a:0.75", "a:1", "a:stop", "b:start", "b:0",
                       "b:0.25", "b:0.5", "b:0.75", "b:1", "a:stop", "b:stop"},
                      9},
        CompositeCase{"callBackFirstFiresInTheFirstStepAndTheNextPartStartsAtZero",
                      [](Receiver* r) { return CCSequence::actionOneTwo(call(r), Recorder::make("b", 1)); },
                      {0.5f, 0.5f, 0.5f},
                      {"call", "b:start", "b:0", "b:0.5", "b:1", "b:stop"},
                      3},
        CompositeCase{
            "callBackAfterADelayFiresWhenTheDelayHasEnded",
            [](Receiver* r) { return CCSequence::actionOneTwo(Recorder::make("wait", 1), call(r)); },
            {0.5f, 0.5f, 0.5f},
            {"wait:start", "wait:0", "wait:0.5", "wait:1", "wait:stop", "call", "wait:stop"},
            3},
        CompositeCase{"partsOfNoDurationEachEndWithOneAndStop",
                      [](Receiver*) {
                          // The two frames of no time keep the first part at 0. The third jumps to
                          // the end, so the first part is closed with a:1 and the second goes
                          // straight to b:1 without an update at 0.
                          return CCSequence::actionOneTwo(Recorder::make("a", 0), Recorder::make("b", 0));
                      },
                      {0.f, 0.f, 0.1f},
                      {"a:start", "a:0", "a:0", "a:1", "a:stop", "b:start", "b:1", "a:stop", "b:stop"},
                      3},
        CompositeCase{"foldedSequenceRunsLeftToRight",
                      [](Receiver* r) {
                          // The list folds from the left into ((a, call), c), ended by the null.
                          // At one second of two the inner pair finishes, which fires the call,
                          // before c starts.
                          return CCSequence::actions(Recorder::make("a", 1), call(r), Recorder::make("c", 1),
                                                     nullptr);
                      },
                      {0.f, 1.f, 1.f},
                      // The inner pair is stopped whole when the outer one moves on.
                      {"a:start", "a:0", "a:1", "a:stop", "call", "a:stop", "c:start", "c:0", "c:1", "a:stop",
                       "c:stop"},
                      3},
        CompositeCase{"spawnPadsTheShorterPartWithADelay",
                      [](Receiver*) {
                          // The shorter part is followed by a half-second delay so that both sides
                          // last one second. Its progress therefore runs at double speed: at 0.25
                          // of the whole it sees 0.5, and at 0.5 it ends and is stopped.
                          return CCSpawn::actionOneTwo(Recorder::make("a", 1), Recorder::make("b", 0.5f));
                      },
                      {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                      {"a:start", "a:0", "b:start", "b:0", "a:0.25", "b:0.5", "a:0.5", "b:1", "b:stop",
                       "a:0.75", "a:1", "a:stop", "b:stop"},
                      5},
        CompositeCase{
            "repeatClosesEachRunAfterItsWholeNumber",
            [](Receiver*) { return CCRepeat::actionWithAction(Recorder::make("a", 1), 3); },
            {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
            {"a:start", "a:0",     "a:0.25", "a:0.5", "a:0.75", "a:0", "a:1",
             "a:stop",  "a:start", "a:0.25", "a:0.5", "a:0.75", "a:0", "a:1",
             "a:stop",  "a:start", "a:0.25", "a:0.5", "a:0.75", "a:1", "a:stop"},
            13},
        CompositeCase{"repeatCatchesUpOneRunPerFrame",
                      [](Receiver*) { return CCRepeat::actionWithAction(Recorder::make("a", 1), 3); },
                      {0.f, 2.5f, 0.f, 0.5f},
                      {"a:start", "a:0", "a:1", "a:stop", "a:start", "a:1.5", "a:1", "a:stop", "a:start",
                       "a:0.5", "a:1", "a:stop"},
                      4},
        CompositeCase{"repeatOfACallBackCallsOncePerRun",
                      [](Receiver* r) { return CCRepeat::actionWithAction(call(r), 3); },
                      {0.f, 0.1f, 0.1f, 0.1f},
                      {"call", "call", "call"},
                      4},
        CompositeCase{"repeatNoTimesIsDoneAtItsFirstStep",
                      [](Receiver*) { return CCRepeat::actionWithAction(Recorder::make("a", 1), 0); },
                      {0.25f},
                      {"a:start", "a:0", "a:stop"},
                      1},
        CompositeCase{"repeatForeverRestartsAtZeroAndDropsTheOvershoot",
                      [](Receiver*) { return CCRepeatForever::actionWithAction(Recorder::make("a", 1)); },
                      {0.75f, 0.75f, 0.75f, 0.75f},
                      {"a:start", "a:0", "a:0.75", "a:1", "a:start", "a:0", "a:0.75"},
                      0},
        CompositeCase{
            "delayChangesNothingAndEndsOnTime",
            [](Receiver*
                   r) { return CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(0.5f), call(r)); },
            {0.25f, 0.25f, 0.25f},
            {"call"},
            3}),
    [](const ::testing::TestParamInfo<CompositeCase>& info) { return std::string(info.param.name); });

TEST_F(ActionTest, CompositeDurationsAddTakeTheLongerOrMultiply) {
    EXPECT_FLOAT_EQ(
        CCSequence::actionOneTwo(Recorder::make("a", 1.5f), Recorder::make("b", 0.25f))->getDuration(),
        1.75f);
    EXPECT_FLOAT_EQ(CCSpawn::actionOneTwo(Recorder::make("a", 0.5f), Recorder::make("b", 2))->getDuration(),
                    2.f);
    EXPECT_FLOAT_EQ(CCRepeat::actionWithAction(Recorder::make("a", 0.5f), 3)->getDuration(), 1.5f);
    // An endless repeat reports no duration, and that decides how a sequence treats it when it is
    // one of the parts.
    EXPECT_EQ(CCRepeatForever::actionWithAction(Recorder::make("a", 1))->getDuration(), 0.f);
    CCFiniteTimeAction* single = Recorder::make("a", 1);
    // A list of one action returns that same action, so no wrapper adds its own starts and stops.
    EXPECT_EQ(CCSequence::actions(single, nullptr), single);
    EXPECT_EQ(CCSpawn::actions(single, nullptr), single);
}

// The frame is the first step, so the inner action has logged its start and a:0. Stopping the
// repeat then clears the repeat's own target but logs no a:stop: the inner action is not told.
TEST_F(ActionTest, StoppingARepeatForeverLeavesItsInnerActionRunning) {
    CCRepeatForever* forever = CCRepeatForever::actionWithAction(Recorder::make("a", 1));
    runningNode()->runAction(forever);
    frame(0.5f);
    forever->stop();
    EXPECT_EQ(journal(), (Journal{"a:start", "a:0"}));
    EXPECT_EQ(forever->getTarget(), nullptr);
}

// With a duration of 0 for the second part, the split lies at 1 / (1 + 0) = 1. The repeat is
// therefore started in the very frame in which the sequence ends and is never stepped: the journal
// holds inner:start but no inner progress. Nor is there an inner:stop, since stopping the repeat
// does not reach its inner action.
TEST_F(ActionTest, RepeatForeverInsideASequenceOnlyGetsUpdatesThatDoNothing) {
    CCFiniteTimeAction* sequence = CCSequence::actionOneTwo(
        Recorder::make("a", 1), CCRepeatForever::actionWithAction(Recorder::make("inner", 1)));
    runningNode()->runAction(sequence);
    for (int i = 0; i < 4; ++i)
        frame(0.5f);
    EXPECT_EQ(journal(), (Journal{"a:start", "a:0", "a:0.5", "a:1", "a:stop", "inner:start", "a:stop"}));
}

} // namespace
} // namespace actiontest
