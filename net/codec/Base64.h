#pragma once
// Base64 with the standard alphabet and "=" fill, no line breaks.
//
// The decoder follows the game server's stop rules: it reads until the end of
// the text, the first "=" or the first character outside the alphabet, and
// ignores the rest. Every 4 characters give 3 bytes; a last group of 2 or 3
// characters gives 1 or 2 bytes (a lone last character gives nothing).
#include <cstddef>
#include <string>
#include <string_view>

std::string base64Encode(const char* bytes, size_t length);
// The same into `out`, replacing what it held (its storage is reused).
void base64EncodeInto(std::string& out, const char* bytes, size_t length);
std::string base64Decode(std::string_view text);
