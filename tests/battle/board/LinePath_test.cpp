// The line a player looks for: the fewest steps of a drag that make a line on
// small boards (a swap, a drag with a turn, none at all), and a drag moving
// every gem it passes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/board/LinePath.h"
#include "tests/battle/board/BoardText.h"

namespace {

using boardtest::Rows;
using boardtest::viewOf;

TEST(LinePathTest, TheFewestStepsThatMakeALineAreFound) {
    struct Case {
        const char* name;
        Rows rows;
        int steps; // 0: none
    };
    const Case cases[] = {
        {"OneSwap", {"012345", "123450", "234501", "345012", "110311"}, 1},
        // No swap lines up three, a drag of two steps does.
        {"TwoSteps", {"024245", "531320", "541354", "032045", "442511"}, 2},
        // No type has three gems on the board.
        {"None", {"01....", "23....", "45....", "10....", "32...."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const board::BoardView view = viewOf(c.rows);
        board::MatchResult before;
        board::findMatchGroups(view, &before);
        ASSERT_EQ(before.groupCount, 0) << "the board holds a line already";
        std::vector<board::Cell> path;
        ASSERT_EQ(board::findLinePath(view, &path), c.steps > 0);
        ASSERT_EQ(static_cast<int>(path.size()), c.steps ? c.steps + 1 : 0);
        if (path.empty())
            continue;
        EXPECT_TRUE(board::pathMakesLine(view, path));
        for (size_t k = 1; k < path.size(); ++k)
            EXPECT_EQ(std::abs(path[k].x - path[k - 1].x) + std::abs(path[k].y - path[k - 1].y), 1)
                << "step " << k << " is not to a neighbour";
    }
}

// The gem dragged from (0,0) to (2,0) carries the 1 at (1,0) back to (0,0),
// under the two 1s of the first column: a line. That 1 carried right
// instead makes none.
TEST(LinePathTest, ADragMovesEveryGemItPassesBackOneCell) {
    const board::BoardView view = viewOf({"234502", "345023", "150234", "102345", "314052"});
    EXPECT_TRUE(board::pathMakesLine(view, {{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(board::pathMakesLine(view, {{1, 0}, {2, 0}}));
}

} // namespace
