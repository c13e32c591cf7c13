/*
 * Checks the arithmetic that turns an animation's progress into a frame index, and its frame time
 * into a duration.
 */
#include "engine/actions/CCAnimateTiming.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FrameCase {
    float t;
    unsigned int frames;
    unsigned int index;
};

TEST(AnimateTiming, FrameIndexTruncatesAndStaysInRange) {
    // The index is t times frames, cut down and held within 0 and frames - 1: 0.74 of 4 gives
    // 2.96, so 2. NaN and zero frames give 0.
    const FrameCase cases[] = {
        {0, 4, 0},    {0.2499f, 4, 0}, {0.25f, 4, 1}, {0.74f, 4, 2},   {0.99f, 4, 3},
        {1, 4, 3},    {1.7f, 4, 3},    {-0.1f, 4, 0}, {kNaN, 4, 0},    {kInf, 4, 3},
        {0.5f, 1, 0}, {1, 1, 0},       {0.5f, 0, 0},  {0.999f, 10, 9}, {0.3f, 10, 3},
    };
    for (const FrameCase& c : cases)
        EXPECT_EQ(ccAnimateFrameIndex(c.t, c.frames), c.index) << "t = " << c.t << " of " << c.frames;
    EXPECT_FLOAT_EQ(ccAnimateDuration(0.1f, 12), 1.2f);
}

} // namespace
