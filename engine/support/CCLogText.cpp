/*
 * Walks the text one character at a time, turns each into the piece the log shows, and appends
 * pieces until the next would exceed the limit.
 */
#include "engine/support/CCLogText.h"

#include <cstdio>

#include "engine/support/Utf8Text.h"

namespace {

std::string hexEscape(const char* form, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

// How the character `code`, spelt `bytes` in the text, appears in the log.
std::string logged(char32_t code, std::string_view bytes) {
    switch (code) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\\':
        return "\\\\";
    default:
        break;
    }
    if (code < 0x20 || code == 0x7f)
        return hexEscape("\\x%02x", static_cast<unsigned>(code));
    if ((code >= 0x80 && code <= 0x9f) || code == 0x2028 || code == 0x2029)
        return hexEscape("\\u%04x", static_cast<unsigned>(code));
    return std::string(bytes);
}

} // namespace

std::string ccLogText(std::string_view text, size_t maxBytes) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        char32_t code;
        const std::string piece = nextUtf8CodePoint(text, i, code)
                                      ? logged(code, text.substr(start, i - start))
                                      : hexEscape("\\x%02x", static_cast<unsigned char>(text[start]));
        // Pieces go in whole, so an escape is never split: with maxBytes 4, "abc" and a newline
        // need 5, giving "abc…". The ellipsis comes on top of maxBytes.
        if (out.size() + piece.size() > maxBytes)
            return out + "…";
        out += piece;
    }
    return out;
}
