/*
 * Turns reply codes, which are zero or negative, into fixed texts. Each public function hands its
 * own table to one shared lookup, which checks the range and falls back to the unknown text.
 */
#include "net/session/RetCodeText.h"

#include <cstddef>

namespace {
const char* const kUnknown = "未知错误";

// Each table is indexed by the negated code: entry 0 is code 0, entry 1 code -1...
template <size_t N> const char* lookup(const char* const (&table)[N], int code) {
    // With the three entries of kClass, codes 0 to -2 pass, while 1 and -3 get the unknown text. N
    // follows the table, so an added entry widens the range by itself. Checking before negating
    // also keeps INT_MIN from overflowing.
    if (code > 0 || code < -static_cast<int>(N - 1))
        return kUnknown;
    return table[-code];
}

const char* const kRetCode[] = {
    "接受",
    "加密码数据错误",
    "serverTime 错误或或超过15秒",
    "没有act参数",
    "没有deviceInfo参数",
    "没有appInfo参数",
    "deviceInfo参数少uuid",
    "服务器维护中...",
    "服务器无数据返回为避免数据丢失的可能，请检查网络环境状态是否良好或者稍后再试",
    "解码失败",
    "连接超时",
    "网络断开",
    "未知错误",
};

// Entry 4 holds the unknown text as a filler; removing it would shift the length message away from
// code -5.
const char* const kNick[] = {
    "修改成功",
    "昵称非法",
    "该昵称已被占用,请重新输入!",
    "推荐人ID不存在！请重新输入正确的ID或选择跳过！",
    "未知错误",
    "昵称过短,请输入1-12个除特殊字符外的其他字符！",
};

const char* const kClass[] = {"修改成功", "种族非法", "已设定过种族"};

const char* const kTeam[] = {
    "修改成功",
    "member参数错误或者userCard错误",
    "member中含有userCard不存在的卡",
    "幻兽cost超过用户最大cost",
    "缺少主卡",
    "战队成员数不正确",
};

const char* const kFriend[] = {
    "成攻",
    "用户不存在",
    "已被邀请过",
    "失败",
    "自己好友数已达到上限",
    "好友好友数已达到上限",
    "已在你的好友列表中，请确认！",
};

const char* const kTask[] = {
    "正常",       "服务器日志失败", "服务器获取数据失败", "还未解锁该任务",
    "没有该任务", "勇气值不够",     "背包已满",           "帮助好友不存在",
};
} // namespace

const char* getRetCodeText(int code) {
    return lookup(kRetCode, code);
}
const char* getNickRetCodeText(int status) {
    return lookup(kNick, status);
}
const char* getClassRetCodeText(int status) {
    return lookup(kClass, status);
}
const char* getTeamRetCodeText(int status) {
    return lookup(kTeam, status);
}
const char* getFriendRetCodeText(int status) {
    return lookup(kFriend, status);
}
const char* getTaskRetCodeText(int status) {
    return lookup(kTask, status);
}
