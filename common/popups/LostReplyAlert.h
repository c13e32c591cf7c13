#pragma once
// The box of a paid act whose reply was lost (common/PaidAct.h), through the
// modal queue: titled "网络错误", saying what went wrong (the reply code's
// text, or "数据返回失败" for a reply that came but holds nothing usable)
// and that the act may have been done and "重新连接" never charges twice,
// with "重新连接", which runs retry (the act again, under its same id, so
// the server answers what it did rather than charging twice), and "Cancel",
// with which the player gives the act up and which then runs cancel. The
// given-up act's id goes once the figures read again have shown what the
// server holds, and the same button later is a new act; while they have not
// (the read failed), the id is kept, so the next try in this run is this
// act's retry (the next start's login gives it up). An act whose good lasts
// only while it is offered (a revive) keeps its id on Cancel until its
// battle ends: taken again, it is given what was paid. A null selector only
// does the box's part. The target is kept until the box ends. Main thread
// only.
#include "common/PaidAct.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

enum class OnLostCancel { GiveUpOnceShown, KeepForTheNextTry };

void showLostReplyAlert(const JSONNode& root, const PaidAct& act, CCObject* target, SEL_MenuHandler retry,
                        SEL_MenuHandler cancel = nullptr,
                        OnLostCancel onCancel = OnLostCancel::GiveUpOnceShown);
