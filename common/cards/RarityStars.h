#pragma once
// The stars that show a card's rarity on every card panel.
class CCNode;

// An autoreleased plain node of count "stargolden.png" stars, 48 x 49 design
// units each, six to a row: up to six one row left to right, (48 x count, 49);
// from seven on (288, 49 x rows), the first row at the bottom left to right
// and every row above it right to left. The caller positions and scales it.
// A count is at most three rows (kMostRarity, common/CardAttributes.h): a
// larger one draws that many, with one warning line; a negative count gives
// an empty row. The second argument has no effect (callers pass 0). A missing
// star picture leaves the stars out (logged).
CCNode* createRarityStars(int count, int unused = 0);
