// The one reader of a reply's whole numbers: every kind of value that can
// stand where a number belongs, read into an int's range, refused or clamped,
// and said in one error line naming the field exactly when it is not read as
// written.
#include "net/json/ReplyNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "tests/support/LogCapture.h"

namespace {

// Lies below INT_MIN, so no number read into an int's range and no sum held to 0..INT_MAX can
// equal it. Through value_or it lets the tables hold a refusal as a plain number.
constexpr long long kRefused = LLONG_MIN; // no number

TEST(ReplyNumberTest, ReadsWholeNumbersAndRefusesOrClampsTheRest) {
    const struct {
        const char* json; // null: a missing member
        // The two expectations part only where a whole number lies past the range: 2147483648 is
        // refused in one mode and held at INT_MAX in the other. What is not a whole number, such
        // as 2.5 or "12abc", is refused in both.
        long long refusing;
        long long clamping;
    } cases[] = {
        {"17", 17, 17},
        {"-17", -17, -17},
        {"\"17\"", 17, 17},
        {"2147483647", INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MIN},
        {"1e3", 1000, 1000},
        {"2.0", 2, 2},
        {"2147483648", kRefused, INT_MAX},
        {"-2147483649", kRefused, INT_MIN},
        {"9223372036854775807", kRefused, INT_MAX},
        {"99999999999999999999", kRefused, INT_MAX},
        {"-99999999999999999999", kRefused, INT_MIN},
        {"1e308", kRefused, INT_MAX},
        {"-1e308", kRefused, INT_MIN},
        {"\"1e999\"", kRefused, INT_MAX},
        {"2.5", kRefused, kRefused},
        {"-0.5", kRefused, kRefused},
        {"null", kRefused, kRefused},
        {nullptr, kRefused, kRefused},
        {"true", kRefused, kRefused},
        {"[1]", kRefused, kRefused},
        {"{\"a\":1}", kRefused, kRefused},
        {"\"\"", kRefused, kRefused},
        {"\"12abc\"", kRefused, kRefused},
        {"\" 12\"", kRefused, kRefused},
        {"\"0x10\"", kRefused, kRefused},
        {"\"+10\"", kRefused, kRefused},
        {"\"inf\"", kRefused, kRefused},
        {"\"nan\"", kRefused, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "(missing)");
        // The parsed optional is dereferenced unchecked, so each text in the table has to be valid
        // JSON; a default node plays the missing member.
        const JSONNode value = c.json ? *JSONNode::parse(c.json) : JSONNode();
        const struct {
            ReplyOutOfRange mode;
            long long expected;
        } modes[] = {{ReplyOutOfRange::Refuse, c.refusing}, {ReplyOutOfRange::Clamp, c.clamping}};
        for (const auto& m : modes) {
            // A fresh capture for each mode, so the counts below cover a single read.
            LogCapture log;
            const std::optional<long long> read = readReplyInt(value, "test field", INT_MIN, INT_MAX, m.mode);
            EXPECT_EQ(read.value_or(kRefused), m.expected);
            // Compares the number with the value's own text: "17" in quotes matches, while
            // 2147483648 clamped to 2147483647 does not and so must be logged. A refusal, a
            // missing member's included, is never as written.
            const bool asWritten = read && std::to_string(*read) == value.asString();
            // These two rows are read in full although their text is not the plain digits of the
            // number, so they are exempt from the log line by name.
            const bool whole = c.json && (std::string(c.json) == "1e3" || std::string(c.json) == "2.0");
            EXPECT_EQ(log.count(CCLogLevel::Error, "\"test field\""), asWritten || whole ? 0u : 1u)
                << log.text();
            // Counts records of every level, so a second line or a mere warning fails as well.
            EXPECT_EQ(log.records().size(), asWritten || whole ? 0u : 1u) << log.text();
        }
    }
}

// The bounds belong to the caller: 0 fits an int but not a range starting at 1, so it is refused,
// or raised to 1 when clamping. Leaving out the mode means Refuse.
TEST(ReplyNumberTest, ARangeOfTheTargetsOwn) {
    const JSONNode zero = *JSONNode::parse("0"), big = *JSONNode::parse("300");
    EXPECT_EQ(readReplyInt(zero, "HP", 1, INT_MAX), std::nullopt);
    EXPECT_EQ(readReplyInt(zero, "HP", 1, INT_MAX, ReplyOutOfRange::Clamp), 1);
    EXPECT_EQ(readReplyInt(big, "level", 0, 99, ReplyOutOfRange::Clamp), 99);
    EXPECT_EQ(readReplyInt(big, "level", 0, 99), std::nullopt);
}

// The rows with LLONG_MAX and LLONG_MIN would overflow 64 bits if added first, which is undefined
// for signed integers, so the range has to be tested on the operands.
TEST(ReplyNumberTest, SumsAreCheckedBeforeTheyAreMade) {
    const struct {
        long long a, b;
        long long sum;
    } cases[] = {
        {3000, -1, 2999},          {3000, 60, 3060},        {0, INT_MAX, INT_MAX},
        {1, INT_MAX, kRefused},    {3000, -3001, kRefused}, {3000, LLONG_MAX, kRefused},
        {-1, LLONG_MIN, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        LogCapture log;
        // The bounds apply to the sum and not to its parts: 3000 + -1 passes with a negative part,
        // while 3000 + -3001 = -1 is refused.
        EXPECT_EQ(checkedReplySum(c.a, c.b, "coins", 0, INT_MAX).value_or(kRefused), c.sum);
        EXPECT_EQ(log.count(CCLogLevel::Error, "\"coins\""), c.sum == kRefused ? 1u : 0u);
    }
}

} // namespace
