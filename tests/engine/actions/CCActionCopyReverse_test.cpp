// Copies, reverses and re-runs across every family: a copy runs on another node
// without disturbing its source, a reverse takes the node back, and a finished
// action starts afresh from wherever it is run next.
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

using State = std::vector<float>;
using Track = std::vector<State>;

// ReturnsToStart means the reverse exists and, run after the action, brings the node back. None
// means reverse() returns null. Exists means there is a reverse whose effect is not compared, as
// for the endless repeat, which has no end to go back from.
enum class Back { ReturnsToStart, None, Exists };

struct CopyCase {
    const char* name;
    // Called several times per case, for the reference runs and for the source, so it has to build
    // a new action on each call.
    std::function<CCFiniteTimeAction*()> make;
    Back back;
};
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

// Reads everything these actions can change, in a fixed order, not just what the case at hand is
// about. A move that disturbed the opacity, for example, would show up as a difference.
State stateOf(ColorNode* node) {
    ccColor3B color = node->getColor();
    return {node->getPosition().x, node->getPosition().y, node->getRotation(),
            node->getScaleX(),     node->getScaleY(),     float(node->getOpacity()),
            float(color.r),        float(color.g),        float(color.b)};
}

// The tolerance grows with the expected value but never falls below 0.001: 0.3 for an x of -300,
// 0.001 for an opacity of 0.
void expectSameState(const State& actual, const State& expected, const std::string& what) {
    // On unequal sizes this leaves the helper at once, so the loop cannot read past the end of the
    // shorter list. The calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-3f * std::fmax(1.f, std::fabs(expected[k])))
            << what << ", value " << k;
}

// A frame of no time (every action's first step), then ten quarter seconds:
// longer than any action of the table.
const std::vector<float> kFrames = {0, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};

class CopyReverseTable : public ActionTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    // The starting look differs from a default node so that relative actions have something to
    // build on. Opacity 0 also matters for the fade-in: its reverse fades out to 0, which equals
    // the start only because the node began there.
    ColorNode* nodeAt(CCPoint position) {
        ColorNode* node = running(ColorNode::make(ccc3(10, 20, 30), 0), position);
        node->setRotation(15);
        node->setScaleX(1.5f);
        return node;
    }

    // The action run by itself on a fresh node at position.
    Track alone(CCPoint position) {
        ColorNode* node = nodeAt(position);
        // Each reference run gets an action of its own, so its track cannot be affected by the
        // copying and reversing done later.
        node->runAction(GetParam().make());
        Track track;
        for (float dt : kFrames) {
            frame(dt);
            track.push_back(stateOf(node));
        }
        // The endless repeat would otherwise go on turning this node during all the later frames
        // of the test.
        node->stopAllActions();
        return track;
    }

    // Runs the full frame list, so the action has ended before the caller looks at the node. It
    // suits actions that do end, which is why the test calls it just for cases marked
    // ReturnsToStart.
    void runToEnd(ColorNode* node, CCAction* action) {
        node->runAction(action);
        for (float dt : kFrames)
            frame(dt);
    }
};

// Records three reference tracks first, then runs source and copy side by side, reverses both, and
// finally runs the source once more. Each stage uses the actions as the previous one left them, so
// the order is part of what is tested.
TEST_P(CopyReverseTable, CopiesRunIndependentlyReversesGoBackAndRunsRepeat) {
    const CopyCase& c = GetParam();
    const CCPoint a(10, 20), b(-300, 45), again(77, -7);
    Track expectedA = alone(a);
    Track expectedB = alone(b);
    Track expectedAgain = alone(again);

    CCFiniteTimeAction* original = c.make();
    original->setTag(42);
    // The source is still needed for reverse() and for a second run after the manager has let go
    // of it.
    original->retain();
    // copy() hands over a reference that the caller owns, so there is no retain here, but there is
    // a matching release at the end.
    auto* copy = static_cast<CCFiniteTimeAction*>(original->copy());
    // Both pointers have the same static type, so the objects are dereferenced to compare their
    // real classes. A copy() missing from a subclass would produce an object of its base class
    // here.
    EXPECT_EQ(typeid(*copy), typeid(*original));
    EXPECT_EQ(copy->getTag(), 42);
    EXPECT_EQ(copy->getDuration(), original->getDuration());

    ColorNode* nodeA = nodeAt(a);
    ColorNode* nodeB = nodeAt(b);
    State startA = stateOf(nodeA);
    State startB = stateOf(nodeB);
    // Source and copy start in the same frame from different positions. If they shared an inner
    // action or a start value, one of the nodes would leave its reference track.
    nodeA->runAction(original);
    nodeB->runAction(copy);
    for (size_t i = 0; i < kFrames.size(); ++i) {
        frame(kFrames[i]);
        expectSameState(stateOf(nodeA), expectedA[i],
                        std::string(c.name) + ": source, frame " + std::to_string(i));
        expectSameState(stateOf(nodeB), expectedB[i],
                        std::string(c.name) + ": copy, frame " + std::to_string(i));
    }
    // Needed for the endless repeat, which would otherwise keep turning the nodes while the
    // reverses and the second run are checked.
    nodeA->stopAllActions();
    nodeB->stopAllActions();

    // Taken after both actions have run, so a reverse must depend on what the action was built
    // with and not on progress left over from the run.
    CCFiniteTimeAction* reversed = original->reverse();
    CCFiniteTimeAction* reversedCopy = copy->reverse();
    if (c.back == Back::None) {
        EXPECT_EQ(reversed, nullptr) << c.name;
        EXPECT_EQ(reversedCopy, nullptr) << c.name;
    } else {
        // Stops the test on a null reverse, since the next lines read its duration and run it.
        ASSERT_NE(reversed, nullptr) << c.name;
        ASSERT_NE(reversedCopy, nullptr) << c.name;
        EXPECT_EQ(reversed->getDuration(), original->getDuration()) << c.name;
    }
    if (c.back == Back::ReturnsToStart) {
        // The nodes still stand where the forward run left them, so the reverse has to undo
        // exactly that run, for nodeB from an action derived from the copy.
        runToEnd(nodeA, reversed);
        runToEnd(nodeB, reversedCopy);
        expectSameState(stateOf(nodeA), startA, std::string(c.name) + ": reversed source");
        expectSameState(stateOf(nodeB), startB, std::string(c.name) + ": reversed copy");
    }

    // Finished or removed, the source runs again from where its new node is.
    ColorNode* nodeAgain = nodeAt(again);
    // The new node stands somewhere else, so a start position kept from the first run would put it
    // off the track recorded for this place.
    nodeAgain->runAction(original);
    for (size_t i = 0; i < kFrames.size(); ++i) {
        frame(kFrames[i]);
        expectSameState(stateOf(nodeAgain), expectedAgain[i],
                        std::string(c.name) + ": run again, frame " + std::to_string(i));
    }
    original->release();
    copy->release();
}

CCFiniteTimeAction* moveBy() {
    return CCMoveBy::actionWithDuration(1, CCPoint(100, -40));
}
CCActionInterval* rotateBy() {
    return CCRotateBy::actionWithDuration(1, 90);
}
// Different factors per axis reveal swapped axes. On the prepared node x goes from 1.5 to 3 and y
// is halved, and the reverse applies 1/2 and 1/0.5 = 2.
CCActionInterval* scaleBy() {
    return CCScaleBy::actionWithDuration(1, 2, 0.5f);
}
ccBezierConfig curve() {
    ccBezierConfig config;
    config.endPosition = CCPoint(100, 0);
    config.controlPoint1 = CCPoint(0, 100);
    config.controlPoint2 = CCPoint(100, 50);
    return config;
}

// The longest case is the three-part sequence with 1 + 0.25 + 1 = 2.25 seconds, which fits into
// the 2.5 seconds of kFrames; a longer one would need more frames there. Scaling by zero has no
// reverse because its factor would be 1/0.
INSTANTIATE_TEST_SUITE_P(
    Families, CopyReverseTable,
    ::testing::Values(
        CopyCase{"moveBy", moveBy, Back::ReturnsToStart},
        CopyCase{"jumpBy", [] { return CCJumpBy::actionWithDuration(1, CCPoint(60, 10), 30, 3); },
                 Back::ReturnsToStart},
        CopyCase{"bezierBy", [] { return CCBezierBy::actionWithDuration(2, curve()); }, Back::ReturnsToStart},
        CopyCase{"rotateBy", [] { return rotateBy(); }, Back::ReturnsToStart},
        CopyCase{"scaleBy", [] { return scaleBy(); }, Back::ReturnsToStart},
        CopyCase{"fadeIn", [] { return CCFadeIn::actionWithDuration(1); }, Back::ReturnsToStart},
        CopyCase{"delay", [] { return CCDelayTime::actionWithDuration(1); }, Back::ReturnsToStart},
        CopyCase{"sequence",
                 [] {
                     // The reverse has to run the parts backwards as well as reversing them: turn
                     // back, wait, then move back.
                     return CCSequence::actions(moveBy(), CCDelayTime::actionWithDuration(0.25f), rotateBy(),
                                                nullptr);
                 },
                 Back::ReturnsToStart},
        CopyCase{"spawnOfUnequalParts",
                 [] { return CCSpawn::actionOneTwo(moveBy(), CCScaleBy::actionWithDuration(0.5f, 3)); },
                 Back::ReturnsToStart},
        CopyCase{"repeat",
                 [] {
                     // Three hops of 20 end 60 to the right after 1.5 seconds, so the reverse must
                     // repeat the reversed hop three times as well.
                     return CCRepeat::actionWithAction(
                         CCJumpBy::actionWithDuration(0.5f, CCPoint(20, 0), 10, 1), 3);
                 },
                 Back::ReturnsToStart},
        CopyCase{
            "easeIn",
            [] { return CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(2, CCPoint(50, 50)), 3); },
            Back::ReturnsToStart},
        CopyCase{"easeBackOut", [] { return CCEaseBackOut::actionWithAction(rotateBy()); },
                 Back::ReturnsToStart},
        CopyCase{"easeBounceInOverASpawn",
                 [] {
                     // The ease takes an interval action while the spawn factory returns a more
                     // general pointer. The cast is unchecked and relies on a spawn being an
                     // interval action.
                     return CCEaseBounceIn::actionWithAction(
                         static_cast<CCActionInterval*>(CCSpawn::actionOneTwo(moveBy(), scaleBy())));
                 },
                 Back::ReturnsToStart},
        CopyCase{"repeatForever", [] { return CCRepeatForever::actionWithAction(rotateBy()); }, Back::Exists},
        CopyCase{"bezierTo", [] { return CCBezierTo::actionWithDuration(1, curve()); }, Back::Exists},
        CopyCase{"moveTo", [] { return CCMoveTo::actionWithDuration(1, CCPoint(5, 5)); }, Back::None},
        CopyCase{"rotateTo", [] { return CCRotateTo::actionWithDuration(1, -100); }, Back::None},
        CopyCase{"scaleTo", [] { return CCScaleTo::actionWithDuration(1, 0.25f, 4); }, Back::None},
        CopyCase{"fadeTo", [] { return CCFadeTo::actionWithDuration(1, 128); }, Back::None},
        CopyCase{"tintTo", [] { return CCTintTo::actionWithDuration(1, 200, 100, 0); }, Back::None},
        // A whole is reversible only when every part is.
        CopyCase{
            "sequenceWithAMoveTo",
            [] { return CCSequence::actionOneTwo(moveBy(), CCMoveTo::actionWithDuration(1, CCPoint())); },
            Back::None},
        CopyCase{"spawnWithATint",
                 [] { return CCSpawn::actionOneTwo(moveBy(), CCTintTo::actionWithDuration(1, 0, 0, 0)); },
                 Back::None},
        CopyCase{"repeatOfARotateTo",
                 [] { return CCRepeat::actionWithAction(CCRotateTo::actionWithDuration(0.5f, 45), 2); },
                 Back::None},
        CopyCase{"easeOverAFadeTo",
                 [] { return CCEaseExponentialOut::actionWithAction(CCFadeTo::actionWithDuration(1, 9)); },
                 Back::None},
        CopyCase{"scaleByZero", [] { return CCScaleBy::actionWithDuration(1, 0); }, Back::None}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace actiontest
