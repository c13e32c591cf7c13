#pragma once
// The row of golden stars that shows a card's rarity on every card panel.
class CCNode;

// An autoreleased plain node of count "stargolden.png" stars in one row, 48 x
// 49 design units each, left to right. The caller positions and scales it. A
// count is at most the game's highest rarity (kHighestRarity, six stars): a
// larger one draws that many, with one warning line; a negative count gives
// an empty row. The second argument has no effect (callers pass 0). A missing
// star picture leaves the stars out (logged).
CCNode* createRarityStars(int count, int unused = 0);
