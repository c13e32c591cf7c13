#pragma once
// The box a reply gets that came whole but holds nothing a screen can go on
// with (a battle's begin that no battle can be made of, an end without its
// result): "数据返回失败", shown through the modal queue. Main thread only.
#include "engine/support/CCObject.h"

// OK runs okSelector on target (a retry, where the act has one); without a
// selector it only closes the box. The target is kept until the box ends.
void showFailedReplyAlert(CCObject* target = nullptr, SEL_MenuHandler okSelector = nullptr);
