#include "battle/board/MatchScan.h"

namespace board {

namespace {

// One scan's working state: the view being marked and the list being built.
struct Scan {
    BoardView view;
    MatchResult* out;
    int length; // gems listed in out->cells so far

    // Whether (x, y) continues a line of type: a standing gem of that type. A gem
    // this group has taken already continues the line but is not listed again.
    bool continues(int x, int y, int type) const {
        if (!isOnBoard(x, y))
            return false;
        const int i = indexOf(x, y);
        return view.type[i] == type && !view.removing[i];
    }

    // Lists the untaken gems of centre's type on both sides along (dx, dy),
    // alternating, nearest first, when the line through centre holds three gems
    // or more; marks them and the centre. Each listed gem (and every gem
    // appended meanwhile) then has its run across the line appended.
    void run(int centre, int dx, int dy) {
        const int cx = columnOf(centre), cy = rowOf(centre);
        const int type = view.type[centre];
        const int start = length;
        int lineLength = 1;
        bool backOpen = true, forwardOpen = true;
        for (int step = 1; backOpen || forwardOpen; ++step) {
            for (int side = -1; side <= 1; side += 2) {
                bool& open = side < 0 ? backOpen : forwardOpen;
                if (!open)
                    continue;
                const int x = cx + side * dx * step, y = cy + side * dy * step;
                if (!continues(x, y, type)) {
                    open = false;
                    continue;
                }
                ++lineLength;
                if (!view.marked[indexOf(x, y)])
                    out->cells[length++] = static_cast<uint8_t>(indexOf(x, y));
            }
        }
        if (lineLength < 3 || length == start) {
            length = start;
            return;
        }
        view.marked[centre] = true;
        for (int i = start; i < length; ++i)
            view.marked[out->cells[i]] = true;
        for (int i = start; i < length; ++i)
            run(out->cells[i], dy, dx);
    }
};

} // namespace

void BoardView::clear() {
    for (int i = 0; i < kCells; ++i) {
        type[i] = -1;
        removing[i] = false;
        marked[i] = false;
    }
}

void findMatchGroups(const BoardView& view, MatchResult* result) {
    Scan scan{view, result, 0};
    result->groupCount = 0;
    for (int i = 0; i < kCells; ++i) {
        if (scan.view.type[i] < 0 || scan.view.removing[i])
            continue;
        const int start = scan.length;
        scan.run(i, 1, 0); // the row run
        scan.run(i, 0, 1); // the column run
        if (scan.length - start < 2) {
            scan.length = start;
            continue;
        }
        result->cells[scan.length++] = static_cast<uint8_t>(i);
        MatchGroup& group = result->groups[result->groupCount++];
        group.first = static_cast<uint8_t>(start);
        group.size = static_cast<uint8_t>(scan.length - start);
        group.type = scan.view.type[i];
        // The board starts removing the group's gems at once.
        for (int k = start; k < scan.length; ++k)
            scan.view.removing[result->cells[k]] = true;
    }
}

} // namespace board
