/*
 * Checks that saturateToInt clamps out-of-range doubles and long longs to the int limits, turns
 * NaN into 0 and drops fractions toward zero.
 */
#include "common/SaturateToInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(SaturateToIntTest, TruncatesTowardZeroAndSaturatesInsteadOfWrapping) {
    struct Case {
        double value;
        int expected;
    };
    const Case fromDouble[] = {
        {3.0e10, INT_MAX}, {-3.0e10, INT_MIN}, {-1.9, -1},
        {1.9, 1},          {std::nan(""), 0},  {2147483647.5, INT_MAX},
    };
    for (const Case& c : fromDouble)
        EXPECT_EQ(saturateToInt(c.value), c.expected) << c.value;

    struct WholeCase {
        long long value;
        int expected;
    };
    // Keeping only the low 32 bits of 4294967301 would give 5, and of -4294967296 would give 0, so
    // a wrapping conversion fails these rows.
    const WholeCase fromWhole[] = {
        {4294967296LL + 5, INT_MAX}, {-4294967296LL, INT_MIN}, {-7, -7},
        {INT_MAX, INT_MAX},          {INT_MIN, INT_MIN},
    };
    for (const WholeCase& c : fromWhole)
        EXPECT_EQ(saturateToInt(c.value), c.expected) << c.value;
}

} // namespace
