#pragma once
// The board as text, as the battle saves it under "kDragonItemLayout_US" and as
// the tutorial scripts its boards: 30 decimal digits, the digit of cell (x, y)
// at index x * 5 + y (column 0 bottom to top, then column 1 ...), each digit a
// gem type 0..5. Pure functions, any thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "battle/board/BoardGrid.h"

namespace board {

// Gem types by indexOf(x, y).
using BoardTypes = std::array<int, kCells>;

// The layout of text, or nothing (logged, with why) when the text is not
// exactly 30 gem-type digits: a short or long text or a stray character is
// refused whole rather than read past its end.
std::optional<BoardTypes> readLayoutText(std::string_view text);
// The text of a board; a type outside 0..5 is written as "0" (logged), so the
// text always reads back.
std::string writeLayoutText(const BoardTypes& types);

} // namespace board
