/*
 * View and projection matrices are compared with values worked out by hand, either element by
 * element or by sending a point through them. The manual clock is judged by the difference between
 * two readings, so its starting time does not matter.
 */
#include "engine/platform/CCGLU.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/CCClock.h"

namespace {

void expectMatrix(const float* actual, const float (&expected)[16]) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

// m times (x, y, z, 1), column-major.
void apply(const float* m, float x, float y, float z, float out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

TEST(GLMatrices, LookAtAlongMinusZIsATranslationByMinusEye) {
    float m[16];
    ccMatrixLookAt(m, 0, 0, 10, 0, 0, 0, 0, 1, 0);
    // In column-major order the translation (0, 0, -10) sits in elements 12 to 14.
    expectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1});
}

TEST(GLMatrices, LookAtPutsTheCentreOnTheViewAxisAndUpAlongY) {
    float m[16], p[4];
    ccMatrixLookAt(m, 5, 2, 0, -3, 2, 0, 0, 0, 1); // looking down -x with z up
    // The eye is at x = 5 and the centre at x = -3, so the centre lands 8 units down the negative
    // z axis.
    apply(m, -3, 2, 0, p);
    EXPECT_NEAR(p[0], 0.f, 1e-5f);
    EXPECT_NEAR(p[1], 0.f, 1e-5f);
    EXPECT_NEAR(p[2], -8.f, 1e-5f);
    apply(m, 5, 2, 1, p); // one unit above the eye
    EXPECT_NEAR(p[1], 1.f, 1e-5f);
    // A zero up vector has no direction: no division by zero, finite numbers.
    ccMatrixLookAt(m, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    for (float v : m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(GLMatrices, PerspectiveIsTheSymmetricFrustum) {
    float m[16];
    ccMatrixPerspective(m, 90.f, 2.f, 1.f, 3.f); // ymax = 1, xmax = 2
    // The depth terms are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3.
    expectMatrix(m, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0});
}

TEST(ManualClock, StepsInWholeMicrosecondsAndCanGoBack) {
    CCManualClock clock;
    cc_timeval start, later;
    ASSERT_TRUE(clock.now(&start));
    clock.advance(1.5);
    // 1.5 s less 0.6 s leaves 900000 microseconds; going back may borrow from the seconds, so the
    // microseconds must stay within 0 to 999999.
    clock.advanceMicroseconds(-600000);
    ASSERT_TRUE(clock.now(&later));
    EXPECT_EQ((later.tv_sec - start.tv_sec) * 1000000 + (later.tv_usec - start.tv_usec), 900000);
    EXPECT_GE(later.tv_usec, 0);
    EXPECT_LT(later.tv_usec, 1000000);
    clock.setFailing(true);
    EXPECT_FALSE(clock.now(&later));
}

} // namespace
