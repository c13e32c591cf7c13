/*
 * Checks the ease actions in two ways. The curve tests call update with a chosen t and read back
 * what the ease handed to a probe inside it, so no clock or node is involved. The later tests run
 * eased moves, sequences and recorders frame by frame and look at the node's position or at the
 * journal. Curve values may fall below 0 or rise above 1, so an inner action has to accept
 * progress outside that range.
 */
#include "engine/actions/CCActionEase.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

// Remembers the last progress an ease handed it.
class Probe : public CCActionInterval {
public:
    // Hands back an autoreleased probe, so a test that only wraps it in an ease has nothing to
    // release.
    static Probe* make() {
        auto* probe = new Probe();
        probe->initWithDuration(1);
        probe->autorelease();
        return probe;
    }
    void update(float t) override { last = t; }
    // NAN fails a nearness check, so a probe that was never updated can't pass for one that got 0.
    float last = NAN;
};

// One curve: wrap builds the ease around the inner action it is given. expected must hold five
// values, because the test indexes it alongside its own five times.
struct CurveCase {
    const char* name;
    std::function<CCActionEase*(CCActionInterval*)> wrap;
    // f(t) at t = 0, 0.25, 0.5, 0.75 and 1.
    std::vector<float> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

class EaseCurveTable : public ActionTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(EaseCurveTable, TheInnerActionSeesTheCurve) {
    const CurveCase& c = GetParam();
    Probe* probe = Probe::make();
    CCActionEase* ease = c.wrap(probe);
    const float ts[] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (size_t i = 0; i < 5; ++i) {
        // The ease is driven by hand, without a target or a start, so last holds the curve's value
        // and nothing of the timing.
        ease->update(ts[i]);
        EXPECT_NEAR(probe->last, c.expected[i], 1e-6f) << c.name << " at t = " << ts[i];
    }
}

// Worked values: ease in at rate 2 gives 0.75^2 = 0.5625, and ease out gives 0.25^(1/2) = 0.5.
// Exponential in at 0.5 is 2^-5 - 0.001 = 0.03025, exponential out is 1 - 2^-5 = 0.96875. The in
// and out forms of bounce and back mirror each other as 1 - f(1 - t): bounce in at 0.25 is 1 -
// 0.97265625 = 0.02734375, and back out at 0.5 is 1 + 0.0876975 = 1.0876975.
INSTANTIATE_TEST_SUITE_P(
    Table, EaseCurveTable,
    ::testing::Values(CurveCase{"plainEaseKeepsTime",
                                [](CCActionInterval* a) { return CCActionEase::actionWithAction(a); },
                                {0, 0.25f, 0.5f, 0.75f, 1}},
                      CurveCase{"rateEaseKeepsTime",
                                [](CCActionInterval* a) { return CCEaseRateAction::actionWithAction(a, 3); },
                                {0, 0.25f, 0.5f, 0.75f, 1}},
                      CurveCase{"easeInRaisesToTheRate",
                                [](CCActionInterval* a) { return CCEaseIn::actionWithAction(a, 2); },
                                {0, 0.0625f, 0.25f, 0.5625f, 1}},
                      CurveCase{"easeOutTakesTheRoot",
                                [](CCActionInterval* a) { return CCEaseOut::actionWithAction(a, 2); },
                                {0, 0.5f, 0.70710677f, 0.8660254f, 1}},
                      CurveCase{"exponentialInEndsAThousandthShort",
                                [](CCActionInterval* a) { return CCEaseExponentialIn::actionWithAction(a); },
                                {0, 0.0045242717f, 0.03025f, 0.17577669f, 0.999f}},
                      CurveCase{"exponentialOutEndsAtOne",
                                [](CCActionInterval* a) { return CCEaseExponentialOut::actionWithAction(a); },
                                {0, 0.82322331f, 0.96875f, 0.99447573f, 1}},
                      CurveCase{"bounceOutLandsOnEachArc",
                                [](CCActionInterval* a) { return CCEaseBounceOut::actionWithAction(a); },
                                {0, 0.47265625f, 0.765625f, 0.97265625f, 1}},
                      CurveCase{"bounceInMirrorsBounceOut",
                                [](CCActionInterval* a) { return CCEaseBounceIn::actionWithAction(a); },
                                {0, 0.02734375f, 0.234375f, 0.52734375f, 1}},
                      CurveCase{"backInPullsBelowZeroFirst",
                                [](CCActionInterval* a) { return CCEaseBackIn::actionWithAction(a); },
                                {0, -0.0641365625f, -0.0876975f, 0.1825903125f, 1}},
                      CurveCase{"backOutOvershootsOne",
                                [](CCActionInterval* a) { return CCEaseBackOut::actionWithAction(a); },
                                {0, 0.8174096875f, 1.0876975f, 1.0641365625f, 1}}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(EaseBounce, ReachesOneAtEachLandingAndDipsBetween) {
    const struct {
        // Kept as double so that each quotient is rounded to float once, at the call.
        double t;
        float value;
    } points[] = {{0, 0},
                  {1 / 2.75, 1},
                  {1.5 / 2.75, 0.75f},
                  {2 / 2.75, 1},
                  {2.25 / 2.75, 0.9375f},
                  {2.5 / 2.75, 1},
                  {2.625 / 2.75, 0.984375f},
                  {1, 1}};
    for (const auto& p : points)
        EXPECT_NEAR(CCEaseBounce::bounceTime(float(p.t)), p.value, 1e-6f) << "t = " << p.t;
}

// Uses exact equality because the bare formulas miss two of the ends: 2^-10 - 0.001 is slightly
// below 0 for the in form at t = 0, and 1 - 2^-10 is about 0.99902 for the out form at t = 1. Both
// eases share one probe, so each expectation must directly follow its update.
TEST(EaseExponential, EndsAreExact) {
    Probe* probe = new Probe();
    probe->initWithDuration(1);
    CCActionEase* in = CCEaseExponentialIn::actionWithAction(probe);
    CCActionEase* out = CCEaseExponentialOut::actionWithAction(probe);
    in->update(0);
    EXPECT_EQ(probe->last, 0.f);
    in->update(1);
    EXPECT_EQ(probe->last, 0.999f);
    out->update(1);
    EXPECT_EQ(probe->last, 1.f);
    out->update(0);
    EXPECT_EQ(probe->last, 0.f);
    probe->release();
    // There is no fixture here, so the test pops the pool itself and what it autoreleased does not
    // outlast it.
    CCPoolManager::sharedPoolManager()->pop();
}

// An eased action run on a node: positions at each frame.
class EasedMoveTable : public ActionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(EasedMoveTable, TheNodeMovesOnTheCurve) {
    // Only x is sampled, as these moves have no vertical part.
    runStepCase(GetParam(), [](ColorNode* node) { return std::vector<float>{node->getPosition().x}; });
}

// With 1000 units in one second, x reads as progress in thousandths: 0.03025 shows as 30.25 and
// 0.999 as 999.
CCActionInterval* moveThousand() {
    return CCMoveBy::actionWithDuration(1, CCPoint(1000, 0));
}

// The first frame only starts the action at t = 0, whatever its length, so the expected points lag
// the frame times by one: frames of 0.5, 0.5 and 0.5 show t = 0, 0.5 and 1.
INSTANTIATE_TEST_SUITE_P(
    Family, EasedMoveTable,
    ::testing::Values(StepCase{"exponentialInStopsOneThousandthShort",
                               [] { return CCEaseExponentialIn::actionWithAction(moveThousand()); },
                               nullptr,
                               {0.5f, 0.5f, 0.5f},
                               {{0}, {30.25f}, {999}},
                               3},
                      StepCase{"backInGoesBackBeforeForward",
                               [] { return CCEaseBackIn::actionWithAction(moveThousand()); },
                               nullptr,
                               {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                               {{0}, {-64.1365625f}, {-87.6975f}, {182.5903125f}, {1000}},
                               5},
                      StepCase{"easeInOverTwoSecondsOfMove",
                               [] {
                                   // The ease is given no duration and runs for the 2 s of the
                                   // move. The second half-second frame is therefore t = 0.25, and
                                   // 0.25^2 * 1000 = 62.5.
                                   return CCEaseIn::actionWithAction(
                                       CCMoveBy::actionWithDuration(2, CCPoint(1000, 0)), 2);
                               },
                               nullptr,
                               {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                               {{0}, {62.5f}, {250}, {562.5f}, {1000}},
                               5}),
    caseName);

TEST_F(ActionTest, AnEaseOverASequenceFiresItsCallBackWhereTheEasedTimePassesIt) {
    Receiver* receiver = new Receiver();
    // The call-back sits half way through 2 s; eased by t^2 it fires at t = 0.75 (1.5 s), not at 1 s.
    CCFiniteTimeAction* flow = CCSequence::actions(
        Recorder::make("first", 1), CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::call)),
        Recorder::make("second", 1), nullptr);
    // flow is typed as a finite-time action while the ease takes an interval action. The
    // static_cast is not checked at run time, so it relies on the object really being one.
    runningNode()->runAction(CCEaseIn::actionWithAction(static_cast<CCActionInterval*>(flow), 2));
    // Uses up the starting step, so that frame i of the loop stands for exactly i * 0.25 s.
    frame(0);
    int firedAtFrame = 0;
    // Eight frames cover the whole 2 s, and firedAtFrame stays 0 if the call never comes. Frame 5
    // gives 0.625^2 = 0.390625, still before the split at 0.5; frame 6 gives 0.75^2 = 0.5625, past
    // it.
    for (int i = 1; i <= 8 && !firedAtFrame; ++i) {
        frame(0.25f);
        if (std::find(journal().begin(), journal().end(), "call") != journal().end())
            firedAtFrame = i;
    }
    EXPECT_EQ(firedAtFrame, 6) << "after 1.5 s";
    receiver->release();
}

// The inner action gets its start, progress and stop through the ease alone. The second frame
// covers the full 0.5 s, so the curve is seen only at its ends, 0 and 1.
TEST_F(ActionTest, StoppingAnEaseStopsItsInnerAction) {
    runningNode()->runAction(CCEaseBounceOut::actionWithAction(Recorder::make("inner", 0.5f)));
    frame(0);
    frame(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"inner:start", "inner:0", "inner:1", "inner:stop"}));
}

} // namespace
} // namespace actiontest
