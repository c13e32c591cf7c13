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

// The team editor's refusals: each status its own text (the table is read
// by the negated status, so an entry off by one would name the wrong fault).
TEST(RetCodeTextTest, EachTeamStatusShowsItsOwnText) {
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {0, "修改成功"},
        {-1, "member参数错误或者userCard错误"},
        {-2, "member中含有userCard不存在的卡"},
        {-3, "幻兽cost超过用户最大cost"},
        {-4, "缺少主卡"},
        {-5, "战队成员数不正确"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(getTeamRetCodeText(c.status), c.text) << c.status;
}

} // namespace
