/*
 * Runs moves, jumps and Bezier paths on a node frame by frame and compares x and y with positions
 * worked out by hand. Each table row supplies a factory, a start position, the frame times and the
 * expected points, and one shared runner plays them. The absolute and relative forms of a move and
 * of a Bezier must trace the same path. A separate test runs one absolute Bezier on two nodes in
 * turn.
 */
#include "engine/actions/CCActionMove.h"

#include "engine/support/CCPointExtension.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

class MoveTable : public ActionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MoveTable, PositionsFollowTheProgress) {
    runStepCase(GetParam(), [](ColorNode* node) {
        return std::vector<float>{node->getPosition().x, node->getPosition().y};
    });
}

// Every row starts the node at (10, 20).
void atTenTwenty(ColorNode* node) {
    // Starting away from the origin keeps offsets and absolute points apart: moving to (110, -80)
    // and moving by (100, -100) agree only from here.
    node->setPosition(CCPoint(10, 20));
}

// Five frames for four quarters, since the first only starts the action: the points fall at t = 0,
// 0.25, 0.5, 0.75 and 1.
const std::vector<float> kMoveQuarters = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f};

// A path from (10, 20) by (100, 0) that bulges up: control points (0, 100)
// and (100, 100) from the start.
ccBezierConfig arch(CCPoint origin) {
    // origin decides what the points mean: zero gives offsets for the By form, and the node's
    // start gives absolute points for the To form.
    ccBezierConfig config;
    config.endPosition = ccpAdd(origin, CCPoint(100, 0));
    config.controlPoint1 = ccpAdd(origin, CCPoint(0, 100));
    config.controlPoint2 = ccpAdd(origin, CCPoint(100, 100));
    return config;
}

INSTANTIATE_TEST_SUITE_P(
    Family, MoveTable,
    ::testing::Values(StepCase{"moveToGoesStraightToThePoint",
                               [] { return CCMoveTo::actionWithDuration(1, CCPoint(110, -80)); },
                               atTenTwenty,
                               kMoveQuarters,
                               {{10, 20}, {35, -5}, {60, -30}, {85, -55}, {110, -80}},
                               5},
                      StepCase{"moveByAddsTheOffset",
                               [] { return CCMoveBy::actionWithDuration(1, CCPoint(100, -100)); },
                               atTenTwenty,
                               kMoveQuarters,
                               {{10, 20}, {35, -5}, {60, -30}, {85, -55}, {110, -80}},
                               5},
                      StepCase{"moveOfNoDurationArrivesOnTheSecondStep",
                               [] { return CCMoveBy::actionWithDuration(0, CCPoint(100, -100)); },
                               atTenTwenty,
                               {0.25f, 0.25f},
                               {{10, 20}, {110, -80}},
                               2},
                      StepCase{"aLongFrameClampsToTheEnd",
                               [] { return CCMoveTo::actionWithDuration(0.5f, CCPoint(0, 0)); },
                               atTenTwenty,
                               {1 / 30.f, 0.4f, 0.4f},
                               {{10, 20}, {2, 4}, {0, 0}},
                               3},
                      StepCase{"jumpHopsOnTheLine",
                               [] { return CCJumpBy::actionWithDuration(1, CCPoint(100, 0), 40, 2); },
                               atTenTwenty,
                               kMoveQuarters,
                               {{10, 20}, {35, 60}, {60, 20}, {85, 60}, {110, 20}},
                               5},
                      StepCase{"jumpRisesWhileItClimbs",
                               [] { return CCJumpBy::actionWithDuration(1, CCPoint(0, 80), 10, 1); },
                               atTenTwenty,
                               kMoveQuarters,
                               {{10, 20}, {10, 47.5f}, {10, 70}, {10, 87.5f}, {10, 100}},
                               5},
                      StepCase{"bezierByFollowsTheCubic",
                               [] { return CCBezierBy::actionWithDuration(1, arch(CCPoint())); },
                               atTenTwenty,
                               kMoveQuarters,
                               {{10, 20}, {25.625f, 76.25f}, {60, 95}, {94.375f, 76.25f}, {110, 20}},
                               5},
                      StepCase{"bezierToTakesAbsolutePoints",
                               [] { return CCBezierTo::actionWithDuration(1, arch(CCPoint(10, 20))); },
                               atTenTwenty,
                               kMoveQuarters,
                               {{10, 20}, {25.625f, 76.25f}, {60, 95}, {94.375f, 76.25f}, {110, 20}},
                               5}),
    caseName);

// Each run must work out its offsets from the node's own start without overwriting the absolute
// points. If the first run stored offsets over them, the second would treat those as absolute and
// miss (110, 20).
TEST_F(ActionTest, BezierToKeepsItsPointsAcrossRuns) {
    CCBezierTo* path = CCBezierTo::actionWithDuration(1, arch(CCPoint(10, 20)));
    CCNode* first = runningNode(CCPoint(10, 20));
    CCNode* second = runningNode(CCPoint(-90, 20));
    first->runAction(path);
    frame(0);
    frame(1);
    second->runAction(path); // finished and removed: it may run again
    frame(0);
    frame(0.5f);
    // From (-90, 20) the same absolute points are offsets of (200, 0), (100, 100), (200, 100).
    EXPECT_FLOAT_EQ(second->getPosition().x, -90 + 0.375f * 100 + 0.375f * 200 + 0.125f * 200);
    // At t = 0.5 the cubic weights are 0.375 for each control point and 0.125 for the end. The end
    // has the same y as the start, so it adds no term here and y is 20 + 75 = 95.
    EXPECT_FLOAT_EQ(second->getPosition().y, 20 + 0.375f * 100 + 0.375f * 100);
    frame(0.5f);
    EXPECT_FLOAT_EQ(second->getPosition().x, 110);
    EXPECT_FLOAT_EQ(second->getPosition().y, 20);
}

} // namespace
} // namespace actiontest
