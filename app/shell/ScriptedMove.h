#pragma once
// The board's side of a script's "move" line: whether the running battle's
// board takes a drag now, the way a finger goes for the move a player would
// make there, and whether a drag ended the player's turn. Main thread only;
// test tooling.
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"

class CCNode;

namespace scriptedmove {

// A node's class as a script names it ("HomeLayer", "DAlert_Novice").
std::string className(CCNode* node);

// Why the board takes no drag now; "" when it does: a battle runs, it is the
// player's turn and its gems take touches (on the tutorial's scripted board:
// its gem to move), and nothing stands over the board: no tutorial box,
// pop-up, pause menu, scene transition or waiting indicator, and touches flow.
std::string boardClosedBy();

// The points a finger passes, in view points (320 x 480, origin top left):
// down on the first gem, then over each cell of the path, half a cell at a
// time. On the tutorial's scripted board its move; else the fewest steps that
// make a line. Empty when the board has no such move.
std::vector<CCPoint> fingerWay();

// Drags of the running battle that ended the player's turn (a line made, or
// a gem moved without one) so far; -1 without a battle's board. A drag the
// board did not take, or that left the turn open, does not count.
int turnsTaken();

} // namespace scriptedmove
