#pragma once
// The row of golden stars that shows a card's rarity on every card panel.
class CCNode;

// An autoreleased plain node of count "stargolden.png" stars, 48 x 49 design
// units each, six to a row: the first row at the bottom, left to right; further
// rows above it, right to left. The caller positions and scales it. The second
// argument has no effect (callers pass 0). A missing star picture leaves the
// stars out (logged); a negative count gives an empty row.
CCNode* createRarityStars(int count, int unused = 0);
