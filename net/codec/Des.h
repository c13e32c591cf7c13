#pragma once
// Single DES in ECB mode, as the game server speaks it. The data is first
// filled with zero bytes up to a multiple of 8 (nothing for empty data);
// decryption keeps those zero bytes at the end of its result. The key text is
// copied into a zeroed 8-byte block (shorter keys are zero-filled, longer ones
// cut). Keys are secrets: never log them. Each thread keeps the key schedule
// of the last key it used, so a run of calls with the one codec key derives
// it once.
#include <string>
#include <string_view>

std::string desEncrypt(std::string_view data, std::string_view key);
std::string desDecrypt(std::string_view data, std::string_view key);
// The same on `data` itself: filled with zero bytes to whole blocks, then
// encrypted (or decrypted) where it is, without a copy.
void desInPlace(std::string& data, std::string_view key, bool decrypt);
