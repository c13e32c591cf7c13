#include "net/session/RetCodeText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(RetCodeTextTest, CodesMapToTheirTextsAndStrayCodesToTheUnknownText) {
    struct Case {
        const char* (*lookup)(int);
        int code;
        const char* text;
    } cases[] = {
        {getRetCodeText, 0, "接受"},
        {getRetCodeText, -2, "serverTime 错误或或超过15秒"},
        {getRetCodeText, -7, "服务器维护中..."},
        {getRetCodeText, -9, "解码失败"},
        {getRetCodeText, -10, "连接超时"},
        {getRetCodeText, -11, "网络断开"},
        {getRetCodeText, -12, "未知错误"},
        {getNickRetCodeText, -2, "该昵称已被占用,请重新输入!"},
        {getNickRetCodeText, -5, "昵称过短,请输入1-12个除特殊字符外的其他字符！"},
        {getClassRetCodeText, -2, "已设定过种族"},
        {getTeamRetCodeText, -3, "幻兽cost超过用户最大cost"},
        {getTeamRetCodeText, -5, "战队成员数不正确"},
        {getFriendRetCodeText, 0, "成攻"},
        {getFriendRetCodeText, -6, "已在你的好友列表中，请确认！"},
        {getTaskRetCodeText, -5, "勇气值不够"},
        {getTaskRetCodeText, -7, "帮助好友不存在"},
        // Past either end of a table.
        {getRetCodeText, -13, "未知错误"},
        {getRetCodeText, 1, "未知错误"},
        {getRetCodeText, INT_MIN, "未知错误"},
        {getRetCodeText, INT_MAX, "未知错误"},
        {getNickRetCodeText, -6, "未知错误"},
        {getClassRetCodeText, -3, "未知错误"},
        {getTeamRetCodeText, -6, "未知错误"},
        {getFriendRetCodeText, -7, "未知错误"},
        {getTaskRetCodeText, -8, "未知错误"},
        {getTaskRetCodeText, 3, "未知错误"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.lookup(c.code), c.text) << c.code;
}

} // namespace
