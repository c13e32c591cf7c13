#pragma once
// The game's own \u escaping of JSON strings, shared with the game server.
//
// Writing: printable ASCII stays as it is, the usual short escapes (\" \\ \/ \b
// \t \n \f \r) are used, and a multi-byte UTF-8 character becomes "\u" plus its
// code point in upper-case hex: 4 digits up to U+FFFF, 6 digits above
// (U+1F600 -> \u01F600). Other control bytes and 0x7F go out raw.
//
// Reading: \u takes 4 hex digits; when the first two are 01 to 08 it takes two
// more (a 6-digit escape, U+10000 to U+8FFFF). A high surrogate escape
// followed by a low one (\uD83D\uDE00, how standard JSON writes U+1F600) is
// one character, read as its 4-byte UTF-8; a surrogate escape without its
// partner reads as the 3 bytes of that half, which is no well-formed UTF-8
// (engine/support/Utf8Text.h), so the JSON reader refuses it. The writer leaves
// as plain UTF-8 every character whose escape would read back as something
// else: U+0100 to U+08FF (their 4-digit escape starts with 01..08) and
// everything above U+8FFFF.
//
// Whatever the writer writes reads back: a byte that is no part of a
// well-formed UTF-8 character (a stray continuation byte, 0xC0, 0xFE, a cut,
// overlong or 5-byte form, a surrogate half in bytes) is written as \uFFFD,
// the replacement character, one for each such byte; the reader takes only
// UTF-8, so such bytes could never come back as they were.
//
// Cursors are raw pointers into a byte string with its end given; nothing here
// reads at or past `end`.
#include <string>
#include <string_view>

// Two upper-case hex digits of a byte.
std::string toHEX(unsigned char byte);

// One byte from the two characters at `digits` (high digit first). Characters
// that are not hex digits go through the same arithmetic without complaint.
// The caller guarantees two readable characters.
unsigned char Hex(const char* digits);

// UTF-8 bytes of a code point (1 byte below 0x80, 2 below 0x800, 3 up to 0xFFFF,
// 4 above).
std::string myUTF8(int codePoint);

// Writer side: `cursor` points at the lead byte of a multi-byte UTF-8 sequence.
// Consumes that character and returns its escape text, or its bytes unchanged
// when it is left unescaped (see above). A byte that starts no well-formed
// character is consumed alone and gives "\uFFFD".
std::string toUnicode(const char*& cursor, const char* end);

// Reader side: `cursor` points at the "u" of an escape. Consumes the "u" and the
// hex digits (and a low surrogate's escape that completes a high one) and
// returns the UTF-8 bytes of the escaped character. An escape cut short by
// `end` consumes what is left and yields nothing.
std::string toUTF8My(const char*& cursor, const char* end);

// Appends `text` as the inside of a JSON string literal (no quotes) written with
// the rules above.
void appendEscapedJSONText(std::string& out, std::string_view text);
