#include "battle/board/BoardGrid.h"

#include <algorithm>
#include <cmath>

namespace board {

CCPoint cellToPosition(int x, int y) {
    return CCPoint(kCellWidth * 0.5f + x * kCellWidth, kCellHeight * 0.5f + y * kCellHeight);
}

Cell positionToCell(float px, float py) {
    // Whole units, as the touch arrives; the distance to the cell's centre is
    // cut to whole units too, then 4 units of slack are taken off.
    const int dx = static_cast<int>(px) % static_cast<int>(kCellWidth);
    const int dy = static_cast<int>(py) % static_cast<int>(kCellHeight);
    const double distance = std::hypot(53.0 - dx, 51.0 - dy);
    if (static_cast<float>(static_cast<int>(distance) - 4) > 53.f)
        return Cell{};
    return Cell{std::clamp(static_cast<int>(px / kCellWidth), 0, kColumns - 1),
                std::clamp(static_cast<int>(py / kCellHeight), 0, kRows - 1)};
}

} // namespace board
