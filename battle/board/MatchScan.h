#pragma once
// The match scan of the board as a plain function: which gems form match
// groups, in which order the groups are found and in which order each group
// lists its gems (the list order picks the gem that reports the group).
//
// Rules. Cells are scanned column by column from the left, each column from
// the bottom; every standing gem (present, not removing) grows its group:
//   - row run: look left and right at once; each side goes on while the next
//     gem is present, of the same type and not removing, and stops for good at
//     its first failure. A line of fewer than three: no run. Else the gems not
//     yet taken are listed and marked with the centre and, walking the list
//     (gems appended while walking included), each gem's column run is appended;
//   - column run: the same below and above, with each gem's row run appended;
//   - the group is the row result then the column result; fewer than 2 gems:
//     no group; else the centre gem comes last.
// A run lists its gems nearest first, the sides alternating (left before
// right, below before above). So every line of three or more is found whole,
// lines crossing at a gem form one group (L, T, cross), and parallel lines
// that only touch stay apart. A gem the group took already continues a line
// but is not listed twice (a column whose gems were all taken by crossing rows
// is still cleared whole). The gems of a group count as removing from then on,
// as the board starts removing them at once.
//
// Allocation-free and re-entrant; the view is copied, not changed.
#include <cstdint>

#include "battle/board/BoardGrid.h"

namespace board {

// What the scan reads of each cell, indexed by indexOf(x, y).
struct BoardView {
    int8_t type[kCells];   // gem type, or -1 for no gem
    bool removing[kCells]; // the gem is fading out
    bool marked[kCells];   // the gem is taken by a group already

    // An empty board (every cell without a gem).
    void clear();
    void set(int x, int y, int gemType) {
        type[indexOf(x, y)] = static_cast<int8_t>(gemType);
        removing[indexOf(x, y)] = false;
        marked[indexOf(x, y)] = false;
    }
};

// At most 10 groups fit in 30 cells (three gems each).
inline constexpr int kMaxGroups = kCells / 3;

struct MatchGroup {
    uint8_t first = 0; // position of the group's first gem in MatchResult::cells
    uint8_t size = 0;
    int8_t type = -1;
};

struct MatchResult {
    int groupCount = 0;
    MatchGroup groups[kMaxGroups];
    // The groups' gems, group after group, each as indexOf(x, y).
    uint8_t cells[kCells];

    const uint8_t* begin(int group) const { return cells + groups[group].first; }
    const uint8_t* end(int group) const { return cells + groups[group].first + groups[group].size; }
    // The gem that reports the group: list index size / 2 - 1 (the middle of a
    // line scanned from its left or lower end).
    int reportingCell(int group) const { return cells[groups[group].first + groups[group].size / 2 - 1]; }
};

// Scans view and writes every group found into result.
void findMatchGroups(const BoardView& view, MatchResult* result);

} // namespace board
