/*
 * Runs rotate and scale actions through a table of cases and compares the node's angle and two
 * scales after each step. A case brings a function that makes the action, an optional one that
 * prepares the node, the step lengths and one expected row per step. The shared runner plays them,
 * and the reader passed to it turns the node into a row of numbers, so a new case needs only a new
 * table entry. The expected angles are the raw values on the node, not reduced to one turn.
 */
#include "engine/actions/CCActionTransform.h"

#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

class TransformTable : public ActionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TransformTable, AnglesAndScalesFollowTheProgress) {
    // The order rotation, scale x, scale y is the column order of the expected rows below; change
    // both together.
    runStepCase(GetParam(), [](ColorNode* node) {
        return std::vector<float>{node->getRotation(), node->getScaleX(), node->getScaleY()};
    });
}

// Gives the rotate cases their start angle. The degrees are captured by value, because the
// function runs long after this call has returned.
std::function<void(ColorNode*)> turnedTo(float degrees) {
    return [degrees](ColorNode* node) { node->setRotation(degrees); };
}

// Sets the axes apart, so that a mix-up of x and y shows in the result.
std::function<void(ColorNode*)> scaledTo(float x, float y) {
    return [x, y](ColorNode* node) {
        node->setScaleX(x);
        node->setScaleY(y);
    };
}

// Three steps for actions of 1 s: the first counts no time and shows the start values, the next
// two show the middle and the end.
const std::vector<float> kHalves = {0.5f, 0.5f, 0.5f};

// A rotate-to takes the short way round and may end on an equivalent angle. From 350 to 10 the
// difference is -340, which becomes +20, so the node passes 360 and stops at 370. From -350 to 0
// the difference 350 becomes -10, ending at -360. A start of 370 is first reduced to 10. Rotate-by
// keeps its full 720 degrees: 30 + 720 = 750. Scale-by multiplies: 0.5 and 2 by factors 2 and 3
// end at 1 and 6, halfway at 0.75 and 4. Cases with nullptr start from the node's defaults.
INSTANTIATE_TEST_SUITE_P(Family, TransformTable,
                         ::testing::Values(StepCase{"rotateToPassesThroughZeroTheShortWay",
                                                    [] { return CCRotateTo::actionWithDuration(1, 10); },
                                                    turnedTo(350),
                                                    kHalves,
                                                    {{350, 1, 1}, {360, 1, 1}, {370, 1, 1}},
                                                    3},
                                           StepCase{"rotateToFromBelowMinusThreeSixty",
                                                    [] { return CCRotateTo::actionWithDuration(1, 0); },
                                                    turnedTo(-350),
                                                    kHalves,
                                                    {{-350, 1, 1}, {-355, 1, 1}, {-360, 1, 1}},
                                                    3},
                                           StepCase{"rotateToReducesTheStartAngleFirst",
                                                    [] { return CCRotateTo::actionWithDuration(1, 0); },
                                                    turnedTo(370),
                                                    kHalves,
                                                    {{10, 1, 1}, {5, 1, 1}, {0, 1, 1}},
                                                    3},
                                           StepCase{"rotateToTurnsBackwardsAcrossOneEighty",
                                                    [] { return CCRotateTo::actionWithDuration(1, -170); },
                                                    turnedTo(170),
                                                    kHalves,
                                                    {{170, 1, 1}, {180, 1, 1}, {190, 1, 1}},
                                                    3},
                                           StepCase{"rotateByTurnsTheWholeAngle",
                                                    [] { return CCRotateBy::actionWithDuration(1, 720); },
                                                    turnedTo(30),
                                                    kHalves,
                                                    {{30, 1, 1}, {390, 1, 1}, {750, 1, 1}},
                                                    3},
                                           StepCase{"scaleToOneFactorForBothAxes",
                                                    [] { return CCScaleTo::actionWithDuration(1, 2); },
                                                    nullptr,
                                                    kHalves,
                                                    {{0, 1, 1}, {0, 1.5f, 1.5f}, {0, 2, 2}},
                                                    3},
                                           StepCase{"scaleToEachAxisItsOwnFactor",
                                                    [] { return CCScaleTo::actionWithDuration(1, 3, 0.5f); },
                                                    nullptr,
                                                    kHalves,
                                                    {{0, 1, 1}, {0, 2, 0.75f}, {0, 3, 0.5f}},
                                                    3},
                                           StepCase{"scaleByMultipliesTheStartScales",
                                                    [] { return CCScaleBy::actionWithDuration(1, 2, 3); },
                                                    scaledTo(0.5f, 2),
                                                    kHalves,
                                                    {{0, 0.5f, 2}, {0, 0.75f, 4}, {0, 1, 6}},
                                                    3}),
                         caseName);

} // namespace
} // namespace actiontest
