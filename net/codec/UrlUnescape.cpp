/*
 * Copies the text in one pass, turning percent escapes into bytes. The result is never longer than
 * the input, so the one reservation is enough.
 */
#include "net/codec/UrlUnescape.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string urlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        int value = 0;
        int taken = 0;
        // Looks one character ahead and consumes only hex digits: in "%4G" the value is 4, and the
        // G is copied by the next round.
        while (taken < 2 && i + 1 < size) {
            const int digit = hexDigit(text[i + 1]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++taken;
            ++i;
        }
        if (value != 0)
            out += static_cast<char>(value);
    }
    return out;
}
