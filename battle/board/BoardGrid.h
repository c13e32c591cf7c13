#pragma once
// The board's geometry: 6 columns (x 0..5, left to right) by 5 rows (y 0..4,
// bottom to top) of 106 x 102 design units, as the gem layer lays them out.
// A gem's node tag names its cell: y * 100 + x. Pure functions, any thread.
#include "engine/support/CCGeometry.h"

namespace board {

inline constexpr int kColumns = 6;
inline constexpr int kRows = 5;
inline constexpr int kCells = kColumns * kRows;
inline constexpr float kCellWidth = 106.f;
inline constexpr float kCellHeight = 102.f;
// Gem types: 0..4 the elements (water, fire, thunder, light, dark), 5 the heart.
inline constexpr int kTypeCount = 6;
inline constexpr int kHeart = 5;

inline bool isGemType(int type) {
    return type >= 0 && type < kTypeCount;
}
inline bool isOnBoard(int x, int y) {
    return x >= 0 && x < kColumns && y >= 0 && y < kRows;
}

// A cell by column and row; (-1, -1) is no cell.
struct Cell {
    int x = -1;
    int y = -1;
    bool operator==(const Cell&) const = default;
    bool isValid() const { return isOnBoard(x, y); }
};

// The centre of a cell in the gem layer (design units).
CCPoint cellToPosition(int x, int y);
// The cell a point of the gem layer lies in. A point more than about 57 units
// from its cell's centre (the cell's corners) lies in no cell, so a finger
// crossing a corner does not swap with the diagonal neighbour; points past the
// board's edges clamp to the edge cells.
Cell positionToCell(float px, float py);
inline int tagOfCell(int x, int y) {
    return y * 100 + x;
}
// The cell a tag names; tags below 0 name no cell.
inline Cell cellOfTag(int tag) {
    return tag < 0 ? Cell{} : Cell{tag % 100, tag / 100};
}

// Index of a cell in the board arrays of this module: x * 5 + y (x-major, the
// order of the layout text and of every board walk).
inline int indexOf(int x, int y) {
    return x * kRows + y;
}
inline int columnOf(int index) {
    return index / kRows;
}
inline int rowOf(int index) {
    return index % kRows;
}

} // namespace board
