#pragma once
// Small boards written as pictures for the board tests: five strings of six
// characters, the top row (y 4) first; a digit is a gem of that type, '.' no gem.
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/board/MatchScan.h"

namespace boardtest {

using Rows = std::array<const char*, board::kRows>;

inline board::BoardView viewOf(const Rows& rows) {
    board::BoardView view;
    view.clear();
    for (int line = 0; line < board::kRows; ++line)
        for (int x = 0; x < board::kColumns; ++x) {
            const char c = rows[line][x];
            if (c >= '0' && c <= '9')
                view.set(x, board::kRows - 1 - line, c - '0');
        }
    return view;
}

// A cell as "x,y" for readable failures.
inline std::string cellName(int index) {
    return std::to_string(board::columnOf(index)) + "," + std::to_string(board::rowOf(index));
}

// The groups of a scan as lists of cell names, in list order.
inline std::vector<std::vector<std::string>> groupsOf(const board::MatchResult& result) {
    std::vector<std::vector<std::string>> groups;
    for (int g = 0; g < result.groupCount; ++g) {
        std::vector<std::string> cells;
        for (const uint8_t* c = result.begin(g); c != result.end(g); ++c)
            cells.push_back(cellName(*c));
        groups.push_back(cells);
    }
    return groups;
}

// The groups as sets of cell indices, for order-free comparisons.
inline std::set<std::set<int>> groupSets(const board::MatchResult& result) {
    std::set<std::set<int>> groups;
    for (int g = 0; g < result.groupCount; ++g)
        groups.insert(std::set<int>(result.begin(g), result.end(g)));
    return groups;
}

} // namespace boardtest
