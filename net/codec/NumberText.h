#pragma once
// Decimal text of integers, used across the client for ids and counters.
#include <string>
#include <string_view>

std::string intToString(long long n);

// The integer at the start of the text (leading white space skipped, optional
// sign); 0 when no number can be read. Values past int's range are clamped.
int stringToInt(std::string_view text);
