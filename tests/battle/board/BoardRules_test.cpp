// The board's pure rules: geometry, the fill without lines, the refill bag and
// the layout text.
#include <gtest/gtest.h>

#include "battle/board/BoardFill.h"
#include "battle/board/BoardGrid.h"
#include "battle/board/BoardLayoutText.h"
#include "tests/support/LogCapture.h"

namespace {

using board::Cell;

struct PointCase {
    float x, y;
    Cell cell;
};

TEST(BoardGeometry, PointsToCells) {
    const PointCase cases[] = {
        {53, 51, {0, 0}},   // a centre
        {583, 459, {5, 4}}, // the top right centre
        {53 + 106 * 2, 51 + 102 * 3, {2, 3}},
        {53 + 55, 51, {1, 0}}, // just past the edge, still near the next centre
        {1, 1, {-1, -1}},      // a cell's corner lies in no cell
        {105, 101, {-1, -1}},
        {106 + 104, 102 + 100, {-1, -1}},
        {53, 51 + 102 * 7, {0, 4}}, // above the board: the top row
        {53 + 106 * 9, 51, {5, 0}}, // right of the board: the last column
    };
    for (const PointCase& c : cases) {
        const Cell cell = board::positionToCell(c.x, c.y);
        EXPECT_EQ(cell, c.cell) << c.x << "," << c.y << " gave " << cell.x << "," << cell.y;
    }
}

TEST(BoardGeometry, CellsTagsAndCentres) {
    for (int x = 0; x < board::kColumns; ++x)
        for (int y = 0; y < board::kRows; ++y) {
            const CCPoint centre = board::cellToPosition(x, y);
            EXPECT_EQ(board::positionToCell(centre.x, centre.y), (Cell{x, y}));
            EXPECT_EQ(board::cellOfTag(board::tagOfCell(x, y)), (Cell{x, y}));
        }
    EXPECT_EQ(board::tagOfCell(3, 4), 403);
    EXPECT_FALSE(board::cellOfTag(-1).isValid());
    EXPECT_FALSE(board::cellOfTag(502).isValid()); // a refilled gem above the board
}

bool hasEqualNeighbours(const board::BoardTypes& types) {
    for (int x = 0; x < board::kColumns; ++x)
        for (int y = 0; y < board::kRows; ++y) {
            const int t = types[board::indexOf(x, y)];
            if ((x > 0 && types[board::indexOf(x - 1, y)] == t) ||
                (y > 0 && types[board::indexOf(x, y - 1)] == t))
                return true;
        }
    return false;
}

TEST(BoardFill, NoTwoEqualNeighboursOverManySeeds) {
    for (uint64_t seed = 0; seed < 2000; ++seed) {
        GameRandomStream random(seed);
        const board::BoardTypes types = board::fillWithoutLines(board::kAllTypes, random);
        ASSERT_FALSE(hasEqualNeighbours(types)) << "seed " << seed;
    }
}

TEST(BoardFill, SameSeedSameBoardOtherSeedOtherBoard) {
    GameRandomStream a(7), b(7), c(8);
    const auto first = board::fillWithoutLines(board::kAllTypes, a);
    EXPECT_EQ(first, board::fillWithoutLines(board::kAllTypes, b));
    EXPECT_NE(first, board::fillWithoutLines(board::kAllTypes, c));
}

TEST(BoardFill, TwoAllowedTypesFillWithoutLoopingAndOnlyThoseTypes) {
    // A tutorial team of one element: that element (fire) and the heart.
    const board::TypeMask fireAndHeart = (1u << 1) | (1u << board::kHeart);
    for (uint64_t seed = 0; seed < 500; ++seed) {
        GameRandomStream random(seed);
        const board::BoardTypes types = board::fillWithoutLines(fireAndHeart, random);
        for (int t : types)
            ASSERT_TRUE(t == 1 || t == board::kHeart) << "seed " << seed;
        // Two types still alternate, so no row or column repeats.
        ASSERT_FALSE(hasEqualNeighbours(types)) << "seed " << seed;
    }
    // With three types (two elements and the heart) the rule keeps no lines either.
    const board::TypeMask three = (1u << 0) | (1u << 3) | (1u << board::kHeart);
    GameRandomStream random(3);
    EXPECT_FALSE(hasEqualNeighbours(board::fillWithoutLines(three, random)));
}

TEST(RefillBag, EachTypeOncePerSixDraws) {
    GameRandomStream random(11);
    board::RefillBag bag;
    for (int round = 0; round < 50; ++round) {
        bool seen[board::kTypeCount] = {};
        for (int i = 0; i < board::kTypeCount; ++i) {
            const int type = bag.draw(random);
            ASSERT_TRUE(board::isGemType(type));
            ASSERT_FALSE(seen[type]) << "round " << round;
            seen[type] = true;
        }
        EXPECT_EQ(bag.remaining(), 0);
    }
}

TEST(LayoutText, ReadsAndWritesXMajor) {
    board::BoardTypes types{};
    for (int i = 0; i < board::kCells; ++i)
        types[i] = i % board::kTypeCount;
    // Column 0 bottom to top holds 1, 2, 3, 4, 5: the text starts "12345".
    for (int y = 0; y < board::kRows; ++y)
        types[board::indexOf(0, y)] = y + 1;
    const std::string text = board::writeLayoutText(types);
    EXPECT_EQ(text.substr(0, 5), "12345");
    EXPECT_EQ(text.size(), 30u);
    EXPECT_EQ(board::readLayoutText(text), types);
}

TEST(LayoutText, RefusesCorruptText) {
    const char* corrupt[] = {"",
                             "0123",
                             "0123450123450123450123450123451",
                             "01234501234501234501234501234x",
                             "012345012345012345012345012349",
                             "01234501234501234501234501234-"};
    for (const char* text : corrupt) {
        LogCapture log;
        EXPECT_FALSE(board::readLayoutText(text).has_value()) << text;
        EXPECT_TRUE(log.contains("board layout")) << text;
    }
}

} // namespace
