#pragma once
// DView_ExitMission: the pause menu's confirmation before leaving the mission.
// OK slides the page out and, 0.12 s later, has the battle layer leave
// (DragonViewHost::leaveAfterExit: saved state 2, mission ended, menus);
// Cancel and the back button return to the main pause page. A second OK while
// the first is on its way does nothing.
//
// Main thread only.
#include "common/pages/NavigatorView.h"

class CCLabelTTF;
class NavigatorItem_Alert;

class DView_ExitMission : public NavigatorView {
public:
    // A new autoreleased page on group; the caller pushes it.
    static DView_ExitMission* create(NavigatorViewGroup* group);

    void buildContent() override;
    void onConfirm();
    bool isLeaving() const { return m_leaving; }

    NavigatorItem_Alert* getAlert() const { return m_alert; }

private:
    DView_ExitMission() = default;
    void addWarning();
    void leave();

    NavigatorItem_Alert* m_alert = nullptr;
    bool m_leaving = false;
};
