/*
 * Searches for a drag by trying every path of one step, then of two, and so on, so the first hit
 * is a shortest one. Each full path is replayed on a copy of the board, which findMatchGroups then
 * scans. The caller's view is never changed.
 */
#include "battle/board/LinePath.h"

#include <algorithm>
#include <utility>

namespace board {

bool pathMakesLine(const BoardView& view, const std::vector<Cell>& path) {
    BoardView moved = view;
    // Swapping along the path carries the first gem to the end: over cells A, B, C, A's gem lands
    // on C, B's on A and C's on B.
    for (size_t k = 0; k + 1 < path.size(); ++k)
        std::swap(moved.type[indexOf(path[k].x, path[k].y)],
                  moved.type[indexOf(path[k + 1].x, path[k + 1].y)]);
    MatchResult result;
    findMatchGroups(moved, &result);
    return result.groupCount > 0;
}

namespace {

// Grows path by depth-first search to exactly `steps` steps that make a line.
bool extendPath(const BoardView& view, std::vector<Cell>& path, int steps) {
    // Only full-length paths are tested, since findLinePath has already tried the shorter ones.
    if (static_cast<int>(path.size()) == steps + 1)
        return pathMakesLine(view, path);
    constexpr int kDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kDirections) {
        const Cell next{path.back().x + d[0], path.back().y + d[1]};
        if (!isOnBoard(next.x, next.y) || std::find(path.begin(), path.end(), next) != path.end())
            continue;
        path.push_back(next);
        if (extendPath(view, path, steps))
            return true;
        // Undone only after a failure; on success the path stays whole for the caller.
        path.pop_back();
    }
    return false;
}

} // namespace

bool findLinePath(const BoardView& view, std::vector<Cell>* path, int maxSteps) {
    for (int steps = 1; steps <= maxSteps; ++steps)
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows; ++y) {
                if (!isGemType(view.type[indexOf(x, y)]))
                    continue;
                path->assign(1, Cell{x, y});
                if (extendPath(view, *path, steps))
                    return true;
            }
    path->clear();
    return false;
}

} // namespace board
