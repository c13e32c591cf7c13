/*
 * Turns integers into decimal text and reads them back digit by digit, stopping at the first other
 * character, so "12ab" gives 12.
 */
#include "net/codec/NumberText.h"

#include <charconv>
#include <limits>

std::string intToString(long long n) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, n);
    return std::string(digits, result.ptr);
}

int stringToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // One past int's maximum, 2147483648, is exactly the size of int's minimum, so "-2147483648"
    // survives the negation below. Capping at it after each digit keeps value from overflowing on
    // long runs of digits.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
