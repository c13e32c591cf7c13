/*
 * Does the arithmetic on reply figures in 64 bits, where a result past the range stops at the
 * nearer end, and fits a figure to a number of digits. Reading a figure goes through the reply
 * number reader with the range 0 to kMostFigure.
 */
#include "net/json/ReplyFigures.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "net/json/ReplyNumber.h"

long long addFigures(long long a, long long b) {
    long long sum = 0;
    // A sum can overflow only when both parts have the same sign, so the sign of `b` alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? LLONG_MAX : LLONG_MIN;
    return sum;
}

long long multiplyFigures(long long a, long long b) {
    long long product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
    return product;
}

long long wholeFigure(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double past LLONG_MAX.
    if (value >= 9223372036854775808.0)
        return LLONG_MAX;
    if (value <= -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<long long>(value);
}

long long figureInPlace(long long value, int digits) {
    digits = std::clamp(digits, 1, 18);
    long long highest = 9;
    // For 3 digits `highest` grows 9, 99, 999 and `lowest` is -99; for 1 digit `lowest` is 0, so a
    // negative value shows as 0.
    for (int i = 1; i < digits; ++i)
        highest = highest * 10 + 9;
    const long long lowest = -(highest / 10);
    return std::clamp(value, lowest, highest);
}

std::string figureText(long long value, int digits) {
    return std::to_string(figureInPlace(value, digits));
}

long long replyFigure(const JSONNode& value, std::string_view field) {
    // The figure comes from this silent reading; replyInt is called only for its error line and
    // its result is dropped.
    const ReadFigure figure = readFigureSilently(value);
    // The reader's one line says what was read.
    if (!figure.asWritten)
        replyInt(value, field, 0, 0, kMostFigure);
    return figure.value;
}

ReadFigure readFigureSilently(const JSONNode& value) {
    if (!value.exists())
        return {};
    const ReplyIntReading reading = readReplyWholePartSilently(value, 0, kMostFigure);
    return {reading.number, reading.how == ReplyIntReading::Whole};
}
