#pragma once
// A text of any length (a message shown to the player, an address) as a log
// line carries it: at most maxBytes of it, cut between two characters and
// ended with "…" when cut, so one long text never fills the console.
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kCCLogTextBytes = 200;
std::string ccLogText(std::string_view text, size_t maxBytes = kCCLogTextBytes);
