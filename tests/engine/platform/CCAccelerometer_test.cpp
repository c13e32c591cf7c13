/*
 * Raw samples go into the shared dispatcher, and the delegate set on the shared accelerometer must
 * receive them turned by interface orientation, with z and the timestamp passed through unchanged.
 * Both objects outlive a test, so the fixture clears the delegate afterwards and no later sample
 * reaches a recorder that lived on a finished test's stack.
 */
#include "engine/platform/CCAccelerometer.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public CCAccelerometerDelegate {
public:
    void didAccelerate(CCAcceleration* a) override {
        ++calls;
        last = *a;
    }
    int calls = 0;
    CCAcceleration last;
};

class AccelerometerTest : public ::testing::Test {
protected:
    void TearDown() override { CCAccelerometer::sharedAccelerometer()->setDelegate(nullptr); }
    AccelerometerDispatcher* bridge = AccelerometerDispatcher::sharedAccelerometerDispather();
};

TEST_F(AccelerometerTest, SamplesAreTurnedToTheScreensOrientation) {
    struct Case {
        int orientation;
        double x, y;
    };
    Recorder recorder;
    CCAccelerometer::sharedAccelerometer()->setDelegate(&recorder);
    // The raw sample is (0.1, 0.2). Landscape right expects (-y, x), which is (-0.2, 0.1), and
    // orientation 0 expects the same as portrait.
    for (Case c : {Case{kCCInterfaceOrientationPortrait, 0.1, 0.2},
                   Case{kCCInterfaceOrientationPortraitUpsideDown, -0.2, -0.1},
                   Case{kCCInterfaceOrientationLandscapeRight, -0.2, 0.1},
                   Case{kCCInterfaceOrientationLandscapeLeft, 0.2, -0.1}, Case{0, 0.1, 0.2}}) {
        bridge->accelerometerDidAccelerate(0.1, 0.2, 0.9, 12.5, c.orientation);
        EXPECT_DOUBLE_EQ(recorder.last.x, c.x) << c.orientation;
        EXPECT_DOUBLE_EQ(recorder.last.y, c.y) << c.orientation;
        EXPECT_DOUBLE_EQ(recorder.last.z, 0.9);
        EXPECT_DOUBLE_EQ(recorder.last.timestamp, 12.5);
    }
}

TEST_F(AccelerometerTest, WithoutADelegateSamplesAreDroppedAndNothingListens) {
    Recorder recorder;
    CCAccelerometer::sharedAccelerometer()->setDelegate(&recorder);
    EXPECT_TRUE(bridge->isReceivingSamples());
    CCAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
    EXPECT_FALSE(bridge->isReceivingSamples());
    // The recorder is still alive here, so a delegate pointer kept by mistake would show up as a
    // counted call.
    bridge->accelerometerDidAccelerate(1, 2, 3, 4);
    EXPECT_EQ(recorder.calls, 0);
}

} // namespace
