/*
 * Turns a number, or a text of one, into a long long held to the caller's range. The silent
 * readers and the logging one share one text reader, which tells a usable number from one past 64
 * bits, a fraction or no number at all; each path then applies min and max and decides between
 * clamping and refusing. No state is kept between calls, and `min` must not be above `max`.
 */
#include "net/json/ReplyNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/support/CCLog.h"

namespace {

// TooLow and TooHigh mean past what a long long holds, not past the caller's range, which is
// compared later and only for Whole.
enum class Reading { Whole, TooLow, TooHigh, NotWhole, NotANumber };

// A JSON number's or a text's digits: from_chars reads a plain integer
// exactly; any other number form (a fraction, an exponent) through a double.
// With `wholePart` a number with a fraction reads as its whole part,
// truncated toward zero.
Reading readText(const std::string& text, long long* out, bool wholePart = false) {
    // `out` counts only when Whole is returned: for "2.5" from_chars has already stored 2 there
    // before the text is found not to be whole.
    if (text.empty())
        return Reading::NotANumber;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, *out);
    if (end == last && error == std::errc())
        return Reading::Whole;
    // from_chars runs over all the digits even when they do not fit, so `end == last` means a
    // plain integer too long for 64 bits. With a fraction or exponent after the digits, `end`
    // stops short and the double below decides.
    if (end == last && error == std::errc::result_out_of_range)
        return text[0] == '-' ? Reading::TooLow : Reading::TooHigh;
    // strtod takes leading blanks, hex and "inf"; a number here is written in
    // JSON's decimal characters and starts with a digit or a minus sign
    // followed by one.
    const size_t digit = text[0] == '-' ? 1 : 0;
    if (digit >= text.size() || text[digit] < '0' || text[digit] > '9' ||
        text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return Reading::NotANumber;
    char* stop = nullptr;
    // Exact only as far as a double is: "1e3" gives 1000, but "9007199254740993.0" gives
    // 9007199254740992.
    const double number = std::strtod(first, &stop);
    // The character check above lets through texts such as "1-2", where strtod stops after the 1;
    // a number must use up the whole text.
    if (stop != last)
        return Reading::NotANumber;
    if (std::isinf(number) || number >= 9223372036854775808.0)
        return number < 0 ? Reading::TooLow : Reading::TooHigh;
    // Strictly less, because -2^63 is itself a long long and converts; 2^63 is not, so the upper
    // test includes equality. Both must come before the cast, which is undefined for a double out
    // of range.
    if (number < -9223372036854775808.0)
        return Reading::TooLow;
    if (std::trunc(number) != number && !wholePart)
        return Reading::NotWhole;
    *out = static_cast<long long>(std::trunc(number));
    return Reading::Whole;
}

// The value as JSON for an error line, so a text appears in its quotes; past 40 bytes it is cut,
// which keeps a large list or object from filling the log.
std::string shown(const JSONNode& value) {
    std::string text = value.write();
    if (text.size() > 40)
        text = text.substr(0, 40) + "...";
    return text;
}

ReplyIntReading readSilently(const JSONNode& value, long long min, long long max, bool wholePart) {
    long long number = 0;
    Reading reading = Reading::NotANumber;
    if (value.exists() && (value.isNumber() || value.isString()))
        reading = readText(value.asString(), &number, wholePart);
    switch (reading) {
    case Reading::Whole:
        // In a range of 0 to 100, 100 is Whole, while -5 comes back as Clamped with 0.
        if (number >= min && number <= max)
            return {ReplyIntReading::Whole, number};
        return {ReplyIntReading::Clamped, number < min ? min : max};
    case Reading::TooLow:
        return {ReplyIntReading::Clamped, min};
    case Reading::TooHigh:
        return {ReplyIntReading::Clamped, max};
    case Reading::NotWhole:
    case Reading::NotANumber:
        break;
    }
    // The default result, Refused with 0, so a caller must look at `how` to tell it from a real 0.
    return {};
}
} // namespace

ReplyIntReading readReplyIntSilently(const JSONNode& value, long long min, long long max) {
    return readSilently(value, min, max, false);
}

ReplyIntReading readReplyWholePartSilently(const JSONNode& value, long long min, long long max) {
    return readSilently(value, min, max, true);
}

std::optional<long long> readReplyInt(const JSONNode& value, std::string_view field, long long min,
                                      long long max, ReplyOutOfRange outOfRange) {
    const int length = static_cast<int>(field.size());
    const char* name = field.data();
    if (!value.exists()) {
        CCLOGERROR("\"%.*s\" is missing; refused", length, name);
        return std::nullopt;
    }
    long long number = 0;
    Reading reading = Reading::NotANumber;
    if (value.isNumber() || value.isString())
        reading = readText(value.asString(), &number);
    switch (reading) {
    case Reading::NotANumber:
        CCLOGERROR("\"%.*s\" is %s, not a number; refused", length, name,
                   value.isNull() ? "null" : shown(value).c_str());
        return std::nullopt;
    case Reading::NotWhole:
        CCLOGERROR("\"%.*s\" is %s, not a whole number; refused", length, name, shown(value).c_str());
        return std::nullopt;
    case Reading::TooLow:
    case Reading::TooHigh:
        // No usable number was stored for these, so the end of the range stands in for it and the
        // range test below is skipped; the code after the switch then refuses or clamps as for any
        // other number out of range.
        number = reading == Reading::TooLow ? min : max;
        break;
    case Reading::Whole:
        if (number >= min && number <= max)
            return number;
        number = number < min ? min : max;
        break;
    }
    if (outOfRange == ReplyOutOfRange::Refuse) {
        CCLOGERROR("\"%.*s\" is %s, out of its range %lld to %lld; refused", length, name,
                   shown(value).c_str(), min, max);
        return std::nullopt;
    }
    CCLOGERROR("\"%.*s\" is %s, out of its range %lld to %lld; read as %lld", length, name,
               shown(value).c_str(), min, max, number);
    return number;
}

long long replyInt(const JSONNode& value, std::string_view field, long long fallback, long long min,
                   long long max) {
    // With Clamp a number out of range still yields a value, so `fallback` is used only for a
    // refusal; it is returned as given, without being held to the range.
    return readReplyInt(value, field, min, max, ReplyOutOfRange::Clamp).value_or(fallback);
}

std::optional<long long> checkedReplySum(long long a, long long b, std::string_view field, long long min,
                                         long long max) {
    long long sum = 0;
    // The overflow test must come first: after an overflow `sum` holds the wrapped value, which
    // could fall inside the range by chance.
    if (__builtin_add_overflow(a, b, &sum) || sum < min || sum > max) {
        CCLOGERROR("\"%.*s\" of %lld added to %lld leaves the range %lld to %lld; refused",
                   static_cast<int>(field.size()), field.data(), b, a, min, max);
        return std::nullopt;
    }
    return sum;
}
