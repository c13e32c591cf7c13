#pragma once
// Well-formed UTF-8: what every text a player types must be before it is
// stored or shown. Each character in its shortest form, no surrogate halves
// (U+D800 to U+DFFF), nothing past U+10FFFF; no stray or missing continuation
// bytes, no 0xC0, 0xC1 or 0xF5 to 0xFF.
#include <cstddef>
#include <string_view>

// Decodes the character at `i` into `out` and moves `i` past it; false (and
// `i` moved one byte) when the bytes there are no well-formed character.
bool nextUtf8CodePoint(std::string_view text, size_t& i, char32_t& out);

// True when the whole text is well-formed UTF-8 (the empty text is).
bool isWellFormedUtf8(std::string_view text);

// The characters of UTF-8 text: the bytes that start one (a byte that is no
// 10xxxxxx continuation), whether or not the text is well-formed.
size_t utf8CharacterCount(std::string_view text);

// The longest head of text at most maxBytes long that ends between two
// characters: a cut that never leaves half a character.
std::string_view utf8Prefix(std::string_view text, size_t maxBytes);
