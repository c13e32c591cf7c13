#pragma once
// DMainView: the first page of the battle's pause menu, pushed by the battle
// layer on its pause group when the stop button opens the menu. Four rows:
// the settings ("设置", tag 0), the rewards so far ("查看当前奖励", tag 1),
// leaving the mission ("退出任务", tag 2) and closing the menu ("关闭", tag 3).
// Under every row lies a swallowing layer (priority -1), so no touch the page
// does not take reaches the battle while the menu is open.
//
// Closing goes back (the group is left empty) and asks the battle layer to
// close the menu (DragonViewHost::closePauseMenu). Main thread only.
#include "common/pages/NavigatorView.h"

class NavigatorItem;

class DMainView : public NavigatorView {
public:
    enum { kTagSettings = 0, kTagRewards = 1, kTagExit = 2, kTagClose = 3 };

    // A new autoreleased page on group (the battle's pause group); the caller pushes it.
    static DMainView* create(NavigatorViewGroup* group);

    void buildContent() override;
    // By the row's tag: push the settings, rewards or exit page, or close.
    void onItemClicked(void* item);

private:
    DMainView() = default;
    void addMenuItem(const char* iconFrame, const char* text, int tag);
};
