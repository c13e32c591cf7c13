#pragma once
// A text of any length from outside the game's own code (a message shown to
// the player, an address, a file name or a digest a server gave) as one log
// line carries it: a control character (a newline would start a forged line
// of its own), a byte that is no UTF-8, a C1 control or a line separator, and
// a backslash, are written as escapes ("\n", "\x1b", "\u0085", "\\"); of the
// result at most maxBytes are kept, cut between two characters and ended with
// "…" when cut, so one long text never fills the console. Every log line
// that names such a text passes it through here.
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kCCLogTextBytes = 200;
std::string ccLogText(std::string_view text, size_t maxBytes = kCCLogTextBytes);
