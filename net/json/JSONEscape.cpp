#include "net/json/JSONEscape.h"

#include <algorithm>
#include <cctype>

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

// Length of the sequence a lead byte announces, 0 when it is no lead byte.
int sequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 0;
}

// Shortest UTF-8 length of a code point: a sequence longer than this is an
// overlong form, which the reader would give back shortened.
int shortestLength(unsigned long cp) {
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000)
        return 3;
    return 4;
}

void appendHexDigits(std::string& out, unsigned long value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xF];
}

void appendUnicode(std::string& out, const char*& cursor, const char* end) {
    const unsigned char lead = static_cast<unsigned char>(*cursor);
    const int length = sequenceLength(lead);
    if (length == 0 || end - cursor < length) {
        out += static_cast<char>(lead);
        ++cursor;
        return;
    }
    unsigned long cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(cursor[i]);
        if ((next & 0xC0) != 0x80) {
            // Broken sequence: keep the lead byte as it is; what follows is
            // looked at on its own.
            out += static_cast<char>(lead);
            ++cursor;
            return;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Escape only what the reader gives back byte for byte: a four-digit escape
    // starting 01..08 would be read as six digits, a six-digit one starting 09
    // or more as four, and overlong or 5/6-byte forms not at all.
    // Surrogate halves are no characters: their bytes go out as they are, so an
    // escaped pair of them can never be read back as one character.
    const bool fourDigits =
        length <= 3 && cp <= 0xFFFF && !(cp >= 0x100 && cp <= 0x8FF) && !(cp >= 0xD800 && cp <= 0xDFFF);
    const bool sixDigits = length == 4 && cp >= 0x10000 && cp <= 0x8FFFF;
    if ((fourDigits || sixDigits) && shortestLength(cp) == length) {
        out += "\\u";
        appendHexDigits(out, cp, sixDigits ? 6 : 4);
    } else {
        out.append(cursor, static_cast<size_t>(length));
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
            if (sequenceLength(c) != 0) {
                appendUnicode(out, cursor, end);
                continue;
            }
            // Other control bytes, DEL, stray continuation bytes, 0xFE, 0xFF.
            out += static_cast<char>(c);
        }
        ++cursor;
    }
}
