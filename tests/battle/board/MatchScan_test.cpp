// The match scan: which gems form groups, their order, list order and reporting
// gem, on small boards; and agreement with a naive scan (every line of three
// or more marked, then lines that share a gem joined) over many seeded boards.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "battle/board/BoardFill.h"
#include "tests/battle/board/BoardText.h"

namespace {

using boardtest::groupsOf;
using boardtest::Rows;
using boardtest::viewOf;

// One board with the exact answer the scan must give. The lists are compared as vectors, so
// correct cells in another order, or correct groups in another order, fail as well.
struct ScanCase {
    const char* name;
    Rows rows;
    // Each group's cells in list order; the reporting gem is size / 2 - 1.
    std::vector<std::vector<std::string>> groups;
    // One cell name per group, in group order, and empty when the board has no group. The index
    // uses integer division: 3 cells give 0, 6 cells give 2, 9 cells give 3.
    std::vector<std::string> reporting;
};

// In these lists the group's first cell, by column and then by row, stands last. That shifts the
// reporting gem: for the row 1,0 to 3,0, index 0 is 2,0 and not the left end. Touching is not
// enough to join two lines: the two rows of 2s stay apart because they share no gem and their
// columns are only two high.
const ScanCase kCases[] = {
    {"RowOfThreeReportsItsSecondGem",
     {"......", "......", "......", "......", ".111.."},
     {{"2,0", "3,0", "1,0"}},
     {"2,0"}},
    {"RowOfFourReportsItsThirdGem",
     {"......", "......", "......", "......", "1111.."},
     {{"1,0", "2,0", "3,0", "0,0"}},
     {"2,0"}},
    {"RowOfFiveReportsItsThirdGem",
     {"......", "......", "......", "......", "22222."},
     {{"1,0", "2,0", "3,0", "4,0", "0,0"}},
     {"2,0"}},
    {"RowOfSixReportsItsFourthGem",
     {"......", "......", "......", "......", "333333"},
     {{"1,0", "2,0", "3,0", "4,0", "5,0", "0,0"}},
     {"3,0"}},
    {"ColumnOfThreeListsUpwards",
     {"......", "..4...", "..4...", "..4...", "......"},
     {{"2,2", "2,3", "2,1"}},
     {"2,2"}},
    {"LShapeIsOneGroup",
     {"......", "......", "0.....", "0.....", "000..."},
     {{"1,0", "2,0", "0,1", "0,2", "0,0"}},
     {"2,0"}},
    {"TShapeIsOneGroup",
     {"......", "......", ".5....", ".5....", "555..."},
     {{"1,0", "2,0", "1,1", "1,2", "0,0"}},
     {"2,0"}},
    {"CrossIsOneGroup",
     {"......", "..1...", ".111..", "..1...", "......"},
     {{"2,2", "3,2", "2,1", "2,3", "1,2"}},
     {"3,2"}},
    {"ParallelTouchingRowsStayApart",
     {"......", "......", "......", "222...", "222..."},
     {{"1,0", "2,0", "0,0"}, {"1,1", "2,1", "0,1"}},
     {"1,0", "1,1"}},
    {"GroupsAreNumberedByColumnThenRow",
     {"....3.", "....3.", "1...3.", "1.....", "1....."},
     {{"0,1", "0,2", "0,0"}, {"4,3", "4,4", "4,2"}},
     {"0,1", "4,3"}},
    {"SquareOfNineTakesNoGemTwice",
     {"......", "......", "444...", "444...", "444..."},
     {{"1,0", "2,0", "1,1", "1,2", "0,1", "2,1", "0,2", "2,2", "0,0"}},
     {"1,2"}},
    {"TwoAlikeAreNoLine", {"......", "......", "......", "0.....", "00.11."}, {}, {}},
    {"AnEmptyCellBreaksALine", {"......", "......", "......", "......", "55.55."}, {}, {}},
};

class MatchScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(MatchScanTest, FindsTheGroupsInOrder) {
    const ScanCase& c = GetParam();
    board::MatchResult result;
    board::findMatchGroups(viewOf(c.rows), &result);
    EXPECT_EQ(groupsOf(result), c.groups);
    std::vector<std::string> reporting;
    for (int g = 0; g < result.groupCount; ++g)
        reporting.push_back(boardtest::cellName(result.reportingCell(g)));
    EXPECT_EQ(reporting, c.reporting);
}

// Googletest takes each test's name from the case, so a new case needs a unique name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Boards, MatchScanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchScan, RemovingGemsAreNotTaken) {
    board::BoardView view = viewOf({"......", "......", "......", "......", "1111.."});
    // The gem keeps its type, so the flag alone takes it out. The cells 1,0 to 3,0 still make a
    // line of three; a scan that ignored the flag would report four.
    view.removing[board::indexOf(0, 0)] = true;
    board::MatchResult result;
    board::findMatchGroups(view, &result);
    ASSERT_EQ(result.groupCount, 1);
    EXPECT_EQ(result.groups[0].size, 3);
}

// The naive reference: every maximal line of three or more, then lines that
// share a gem joined (a flood fill over the lines).
std::set<std::set<int>> naiveGroups(const board::BoardView& view) {
    // The reference looks at types and not at the removing flags, so it can only judge boards on
    // which no gem is being removed.
    std::vector<std::set<int>> lines;
    for (int dir = 0; dir < 2; ++dir) {
        const int dx = dir == 0 ? 1 : 0, dy = dir == 0 ? 0 : 1;
        for (int x = 0; x < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y) {
                const int type = view.type[board::indexOf(x, y)];
                if (type < 0)
                    continue;
                // A line is collected from its lowest end. In a row of five from x 0, the cells at
                // x 1 to 4 see the same type before them and are skipped, so no shorter tail is
                // added as a line of its own.
                const int px = x - dx, py = y - dy;
                if (board::isOnBoard(px, py) && view.type[board::indexOf(px, py)] == type)
                    continue; // not the start of a line
                std::set<int> line;
                for (int k = 0; board::isOnBoard(x + dx * k, y + dy * k) &&
                                view.type[board::indexOf(x + dx * k, y + dy * k)] == type;
                     ++k)
                    line.insert(board::indexOf(x + dx * k, y + dy * k));
                if (line.size() >= 3)
                    lines.push_back(line);
            }
    }
    // A small union-find over line indices: each line starts as its own root, and root() shortens
    // the chains it follows.
    std::vector<int> owner(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        owner[i] = static_cast<int>(i);
    std::function<int(int)> root = [&](int i) { return owner[i] == i ? i : owner[i] = root(owner[i]); };
    // One shared cell is enough to join a pair. In an L, the row and the column both hold the
    // corner 0,0, so both end under one root.
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            for (int cell : lines[i])
                if (lines[j].count(cell)) {
                    owner[root(static_cast<int>(i))] = root(static_cast<int>(j));
                    break;
                }
    // Merging into sets counts a shared gem once: the two lines of three in an L give five cells,
    // not six.
    std::map<int, std::set<int>> joined;
    for (size_t i = 0; i < lines.size(); ++i)
        joined[root(static_cast<int>(i))].insert(lines[i].begin(), lines[i].end());
    std::set<std::set<int>> groups;
    for (auto& [id, cells] : joined)
        groups.insert(cells);
    return groups;
}

TEST(MatchScan, AgreesWithTheNaiveScanOnSeededBoards) {
    int boardsWithGroups = 0;
    for (uint64_t seed = 1; seed <= 3000; ++seed) {
        GameRandomStream random(seed);
        // Fewer types make bigger and stranger shapes.
        const int types = 2 + static_cast<int>(seed % 4);
        // Seeds cycle through 2 to 5 types; seed 4 gives 2 and seed 7 gives 5.
        board::BoardView view;
        view.clear();
        for (int i = 0; i < board::kCells; ++i)
            view.type[i] = static_cast<int8_t>(random.below(static_cast<uint32_t>(types)));
        board::MatchResult result;
        board::findMatchGroups(view, &result);
        const auto expected = naiveGroups(view);
        ASSERT_EQ(boardtest::groupSets(result), expected) << "seed " << seed;
        boardsWithGroups += result.groupCount > 0;
        // No gem is listed twice.
        std::set<int> seen;
        // The comparison above can't see a repeat inside a group, because groupSets drops
        // duplicates. The raw lists are walked here for that reason.
        for (int g = 0; g < result.groupCount; ++g)
            for (const uint8_t* c = result.begin(g); c != result.end(g); ++c)
                ASSERT_TRUE(seen.insert(*c).second) << "seed " << seed;
    }
    // Two scans that find nothing agree as well, so enough boards must really hold groups for the
    // agreement to mean something.
    EXPECT_GT(boardsWithGroups, 1000);
}

} // namespace
