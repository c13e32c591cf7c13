#include "net/session/RetCodeText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The code comes from the server: one past either end of a table, or any
// stray number, must give the unknown text and never read beside the table.
TEST(RetCodeTextTest, StrayCodesGiveTheUnknownText) {
    const char* (*const lookups[])(int) = {getRetCodeText,     getNickRetCodeText,   getClassRetCodeText,
                                           getTeamRetCodeText, getFriendRetCodeText, getTaskRetCodeText};
    for (auto lookup : lookups)
        for (int code : {1, 3, -13, -100, INT_MIN, INT_MAX})
            EXPECT_STREQ(lookup(code), "未知错误") << code;
    struct Edge {
        const char* (*lookup)(int);
        int firstUnknown;
    } edges[] = {
        {getNickRetCodeText, -6},   {getClassRetCodeText, -3}, {getTeamRetCodeText, -6},
        {getFriendRetCodeText, -7}, {getTaskRetCodeText, -8},
    };
    for (const Edge& e : edges) {
        EXPECT_STREQ(e.lookup(e.firstUnknown), "未知错误") << e.firstUnknown;
        EXPECT_STRNE(e.lookup(e.firstUnknown + 1), "未知错误")
            << "the table's last code " << e.firstUnknown + 1;
    }
}

} // namespace
