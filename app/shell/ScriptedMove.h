#pragma once
// The board's side of a script's "move" line: whether the running battle's
// gems take a drag now, and the way a finger goes for the move a player would
// make there. Main thread only; test tooling.
#include <vector>

#include "engine/support/CCGeometry.h"

namespace scriptedmove {

// A battle runs and the gems take a drag (on the tutorial's scripted board:
// its gem to move).
bool boardTakesMove();

// The points a finger passes, in view points (320 x 480, origin top left):
// down on the first gem, then over each cell of the path, half a cell at a
// time. On the tutorial's scripted board its move; else the fewest steps that
// make a line. Empty when the board has no such move.
std::vector<CCPoint> fingerWay();

} // namespace scriptedmove
