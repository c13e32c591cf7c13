#include "net/json/JSONEscape.h"

#include <algorithm>
#include <cctype>

#include "engine/support/Utf8Text.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
    // Lower case, upper case, then everything else as if it were a decimal digit:
    // the server's own reader does the same arithmetic, so odd digits decode
    // identically on both sides.
    if (c >= 'a')
        return c - 'a' + 10;
    if (c >= 'A')
        return c - 'A' + 10;
    return c - '0';
}

void appendMyUTF8(std::string& out, unsigned int cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Shown in place of a byte that is no part of a well-formed character.
const char kReplacementEscape[] = "\\uFFFD";

void appendHexDigits(std::string& out, unsigned long value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xF];
}

// At a byte past ASCII: one character, or one byte that starts none.
void appendUnicode(std::string& out, const char*& cursor, const char* end) {
    size_t length = 0;
    char32_t cp = 0;
    if (!nextUtf8CodePoint(std::string_view(cursor, static_cast<size_t>(end - cursor)), length, cp)) {
        // What is not UTF-8 never reaches a document: the reader would refuse
        // it. What follows the byte is looked at on its own.
        out += kReplacementEscape;
        ++cursor;
        return;
    }
    // Escape only what the reader gives back byte for byte: a four-digit escape
    // starting 01..08 would be read as six digits, a six-digit one starting 09
    // or more as four.
    const bool fourDigits = cp <= 0xFFFF && !(cp >= 0x100 && cp <= 0x8FF);
    const bool sixDigits = cp >= 0x10000 && cp <= 0x8FFFF;
    if (fourDigits || sixDigits) {
        out += "\\u";
        appendHexDigits(out, cp, sixDigits ? 6 : 4);
    } else {
        out.append(cursor, length);
    }
    cursor += length;
}

} // namespace

std::string toHEX(unsigned char byte) {
    std::string out;
    appendHexDigits(out, byte, 2);
    return out;
}

unsigned char Hex(const char* digits) {
    return static_cast<unsigned char>(hexValue(digits[0]) * 16 + hexValue(digits[1]));
}

std::string myUTF8(int codePoint) {
    std::string out;
    appendMyUTF8(out, static_cast<unsigned int>(codePoint) & 0x1FFFFF);
    return out;
}

std::string toUnicode(const char*& cursor, const char* end) {
    std::string out;
    if (cursor < end)
        appendUnicode(out, cursor, end);
    return out;
}

std::string toUTF8My(const char*& cursor, const char* end) {
    if (cursor >= end)
        return {};
    ++cursor; // the "u"
    if (end - cursor < 4) {
        cursor = end;
        return {};
    }
    const unsigned int hi = Hex(cursor);
    unsigned int value = hi * 256 + Hex(cursor + 2);
    cursor += 4;
    if (hi >= 1 && hi <= 8) {
        if (end - cursor < 2) {
            cursor = end;
            return {};
        }
        value = value * 256 + Hex(cursor);
        cursor += 2;
    } else if (value >= 0xD800 && value <= 0xDBFF && end - cursor >= 6 && cursor[0] == '\\' &&
               cursor[1] == 'u') {
        // Standard JSON writes a character past U+FFFF as a pair of escapes.
        const bool digits = std::all_of(cursor + 2, cursor + 6,
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        const unsigned int low = digits ? Hex(cursor + 2) * 256u + Hex(cursor + 4) : 0;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
            cursor += 6;
        }
    }
    std::string out;
    appendMyUTF8(out, value);
    return out;
}

void appendEscapedJSONText(std::string& out, std::string_view text) {
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end) {
        // Runs of plain printable ASCII are the common case: copy them at once.
        const char* run = cursor;
        while (run < end) {
            const unsigned char c = static_cast<unsigned char>(*run);
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\' || c == '/')
                break;
            ++run;
        }
        out.append(cursor, static_cast<size_t>(run - cursor));
        cursor = run;
        if (cursor == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*cursor);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c >= 0x80) {
                appendUnicode(out, cursor, end);
                continue;
            }
            // Other control bytes and DEL.
            out += static_cast<char>(c);
        }
        ++cursor;
    }
}
