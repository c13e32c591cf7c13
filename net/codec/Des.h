#pragma once
// Single DES in ECB mode, as the game server speaks it. The data is first
// filled with zero bytes up to a multiple of 8 (nothing for empty data);
// decryption keeps those zero bytes at the end of its result. The key text is
// copied into a zeroed 8-byte block (shorter keys are zero-filled, longer ones
// cut). Keys are secrets: never log them.
#include <string>
#include <string_view>

std::string desEncrypt(std::string_view data, std::string_view key);
std::string desDecrypt(std::string_view data, std::string_view key);
