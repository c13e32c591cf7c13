/*
 * Decodes, checks, counts and cuts UTF-8 without copying the text. The check runs the strict
 * decoder over whatever is not ASCII. Counting and cutting only tell continuation bytes from
 * others.
 */
#include "engine/support/Utf8Text.h"

bool nextUtf8CodePoint(std::string_view text, size_t& i, char32_t& out) {
    // The caller keeps i below text.size(); this read is not checked.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x06 ? 2
                       : (lead >> 4) == 0x0E ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || text.size() - i < static_cast<size_t>(length)) {
        ++i;
        return false;
    }
    // The mask keeps the lead's payload bits: for length 3 it is 0x0F, so E2 82 AC gives 0x2,
    // 0x82, then 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 2) {
            // Only the lead is skipped, because the byte that broke the sequence may itself start
            // a character.
            ++i;
            return false;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms would let a banned character ("/" as C0 AF) past a check
    // of the bytes; surrogate halves are no characters at all.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<size_t>(length);
    out = code;
    return true;
}

bool isWellFormedUtf8(std::string_view text) {
    char32_t code;
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII, the common case, needs no decoding.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!nextUtf8CodePoint(text, i, code))
            return false;
    }
    return true;
}

size_t utf8CharacterCount(std::string_view text) {
    size_t count = 0;
    for (char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // text[end] is the first byte cut off. For "a" followed by E2 82 AC and a limit of 3, end
    // steps back to 1.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
