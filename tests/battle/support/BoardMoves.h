#pragma once
// What a test player needs to play the real battle: the player's turns
// counted, and a drag path that makes a line on the board as it stands.
#include <utility>
#include <vector>

#include "battle/board/BoardGrid.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "battle/board/MatchScan.h"
#include "engine/support/CCNotificationCenter.h"

namespace boardmoves {

// Counts the player's turns: "FightState" posted with an object (the turn's
// start brightens the gems; so does the clear).
class TurnCounter : public CCObject {
public:
    TurnCounter() {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(TurnCounter::onPost), "FightState", nullptr);
    }
    ~TurnCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "FightState");
    }
    void onPost(CCObject* object) { count += object != nullptr; }
    int count = 0;
};

inline bool pathMakesLine(const board::BoardView& view, const std::vector<board::Cell>& path) {
    board::BoardView moved = view;
    for (size_t k = 0; k + 1 < path.size(); ++k)
        std::swap(moved.type[board::indexOf(path[k].x, path[k].y)],
                  moved.type[board::indexOf(path[k + 1].x, path[k + 1].y)]);
    board::MatchResult result;
    board::findMatchGroups(moved, &result);
    return result.groupCount > 0;
}

inline bool extendPath(const board::BoardView& view, std::vector<board::Cell>& path, int length) {
    if (static_cast<int>(path.size()) == length + 1)
        return pathMakesLine(view, path);
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : dirs) {
        const board::Cell next{path.back().x + d[0], path.back().y + d[1]};
        if (!board::isOnBoard(next.x, next.y))
            continue;
        bool visited = false;
        for (const board::Cell& c : path)
            visited |= c == next;
        if (visited)
            continue;
        path.push_back(next);
        if (extendPath(view, path, length))
            return true;
        path.pop_back();
    }
    return false;
}

// A path of one dragged gem (each cell it enters gives its gem to the cell it
// left) of up to six steps that makes a line; the shortest found first.
inline bool findMatchingPath(std::vector<board::Cell>& path) {
    const board::BoardView view = DItemLogicManager::sharedManager()->readBoard();
    for (int length = 1; length <= 6; ++length)
        for (int x = 0; x < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y) {
                path.assign(1, board::Cell{x, y});
                if (extendPath(view, path, length))
                    return true;
            }
    return false;
}

// In battle-layer design units: a gem's centre, and where the finger holds
// the dragged gem over a cell (it is drawn a little above the finger).
inline CCPoint gemCentre(const board::Cell& cell) {
    const CCPoint c = DragonItem::cellToPosition(cell.x, cell.y);
    return CCPoint(c.x + 3, c.y - 2);
}
inline CCPoint holdingOver(const board::Cell& cell) {
    const CCPoint c = DragonItem::cellToPosition(cell.x, cell.y);
    return CCPoint(c.x, c.y - 20);
}

} // namespace boardmoves
