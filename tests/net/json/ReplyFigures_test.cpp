// The one rule a figure of a reply is read by; sums and products of reply
// figures held at the ends of the 64-bit range, never wrapped; a decimal
// figure made whole; and a figure held to what a place of so many digits shows.
#include "net/json/ReplyFigures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/support/LogCapture.h"

namespace {

// A figure is a whole number within 0 and the int's end: one written with a
// fraction is its whole part, as written; what lies past either end is held
// there, what is no number reads as 0, each said in one error line naming the
// field; silently, whether the reply wrote it so.
TEST(ReplyFiguresTest, AFigureIsReadWholeWithinZeroAndTheIntsEnd) {
    const struct {
        const char* json; // null: missing
        long long figure;
        bool asWritten;
    } cases[] = {
        {"5", 5, true},
        {"\"5\"", 5, true},
        {"1e3", 1000, true},
        {"2147483647", INT_MAX, true},
        {"0", 0, true},
        {nullptr, 0, true},
        {"-5", 0, false},
        {"\"-5\"", 0, false},
        {"-2147483649", 0, false},
        {"1e308", INT_MAX, false},
        {"2147483648", INT_MAX, false},
        {"\"abc\"", 0, false},
        {"2.5", 2, true},
        {"1.50", 1, true},
        {"\"1.50\"", 1, true},
        {"0.99", 0, true},
        {"2147483647.5", INT_MAX, true},
        {"-2.5", 0, false},
        {"2147483648.5", INT_MAX, false},
        {"\"1.5x\"", 0, false},
        {"null", 0, false},
        {"true", 0, false},
        {"[7]", 0, false},
        {"{}", 0, false},
    };
    for (const auto& c : cases) {
        const char* name = c.json ? c.json : "(missing)";
        const JSONNode value = c.json ? *JSONNode::parse(c.json) : JSONNode();
        LogCapture log;
        EXPECT_EQ(replyFigure(value, "test figure"), c.figure) << name;
        EXPECT_EQ(log.count(CCLogLevel::Error), c.asWritten ? 0u : 1u) << name << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, "test figure"), c.asWritten ? 0u : 1u) << name;
        const ReadFigure silent = readFigureSilently(value);
        EXPECT_EQ(silent.value, c.figure) << name;
        EXPECT_EQ(silent.asWritten, c.asWritten) << name;
        EXPECT_EQ(log.count(CCLogLevel::Error), c.asWritten ? 0u : 1u) << "said once, not again silently";
    }
}

TEST(ReplyFiguresTest, SumsAndProductsHoldAtTheEndsInsteadOfWrapping) {
    const struct {
        long long a, b, sum, product;
    } cases[] = {
        {2, 3, 5, 6},
        {-4, 3, -1, -12},
        {0, LLONG_MAX, LLONG_MAX, 0},
        // Five cards of 1,500,000,000: past an int, well within 64 bits.
        {6000000000LL, 1500000000, 7500000000LL, 9000000000000000000LL},
        {LLONG_MAX, 1, LLONG_MAX, LLONG_MAX},
        {LLONG_MAX, LLONG_MAX, LLONG_MAX, LLONG_MAX},
        {LLONG_MIN, -1, LLONG_MIN, LLONG_MAX},
        {LLONG_MIN, LLONG_MIN, LLONG_MIN, LLONG_MAX},
        {LLONG_MAX, -1, LLONG_MAX - 1, -LLONG_MAX},
        {4611686018427387904LL, 2, 4611686018427387906LL, LLONG_MAX},
        {-4611686018427387904LL, 3, -4611686018427387901LL, LLONG_MIN},
        {3037000500LL, 3037000500LL, 6074001000LL, LLONG_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addFigures(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(addFigures(c.b, c.a), c.sum) << c.b << " + " << c.a;
        EXPECT_EQ(multiplyFigures(c.a, c.b), c.product) << c.a << " x " << c.b;
        EXPECT_EQ(multiplyFigures(c.b, c.a), c.product) << c.b << " x " << c.a;
    }
    // A total of positive parts is never negative, however many.
    long long total = 0;
    for (int i = 0; i < 10; ++i)
        total = addFigures(total, LLONG_MAX / 3);
    EXPECT_EQ(total, LLONG_MAX);
}

TEST(ReplyFiguresTest, ADecimalFigureIsMadeWholeWithinTheRange) {
    const struct {
        double value;
        long long whole;
    } cases[] = {
        {0.0, 0},           {2.9, 2},
        {-2.9, -2},         {1e18, 1000000000000000000LL},
        {1e19, LLONG_MAX},  {-1e19, LLONG_MIN},
        {1e300, LLONG_MAX}, {-INFINITY, LLONG_MIN},
        {NAN, 0},           {9223372036854775807.0, LLONG_MAX}, // rounds to 2^63
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeFigure(c.value), c.whole) << c.value;
}

TEST(ReplyFiguresTest, AFigureIsHeldToWhatItsPlaceShows) {
    const struct {
        long long value;
        int digits;
        const char* shown;
    } cases[] = {
        {7500000000LL, 8, "99999999"},
        {99999999, 8, "99999999"},
        {12345678, 8, "12345678"},
        {3790, 8, "3790"},
        {0, 8, "0"},
        {-5, 8, "-5"},
        {-1294967296, 8, "-9999999"}, // the minus sign takes a digit's room
        {LLONG_MIN, 3, "-99"},
        {LLONG_MAX, 3, "999"},
        {-7, 1, "0"},
        {12, 1, "9"},
        {LLONG_MAX, 18, "999999999999999999"},
        {LLONG_MAX, 40, "999999999999999999"}, // no place holds more than 18
        {5, 0, "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figureText(c.value, c.digits), c.shown) << c.value << " in " << c.digits;
        EXPECT_EQ(figureInPlace(c.value, c.digits), std::stoll(c.shown)) << c.value << " in " << c.digits;
    }
}

} // namespace
