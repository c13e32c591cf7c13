#pragma once
// Finding a move that makes a line: what a player looks for on the board, for
// the scripted runs and the tests that play real battles. A move drags one gem
// along a path of neighbouring cells; each cell it enters gives its gem to the
// cell it left. Pure functions on the scan's view, any thread.
#include <vector>

#include "battle/board/MatchScan.h"

namespace board {

// Whether the drag along path (its first cell the dragged gem) leaves a line
// of three or more on the board.
bool pathMakesLine(const BoardView& view, const std::vector<Cell>& path);

// A path of one to maxSteps steps that makes a line, never entering a cell
// twice: the fewest steps first, then by starting cell (column by column from
// the left, each from the bottom) and the direction order right, left, up,
// down. False and an empty path when the board has none.
bool findLinePath(const BoardView& view, std::vector<Cell>* path, int maxSteps = 6);

} // namespace board
