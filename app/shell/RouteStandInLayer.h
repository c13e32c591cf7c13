#pragma once
// The stand-in of a start-up screen that is not built yet: its name as a title
// and a "继续" button that asks for the task list (the button stays disabled
// while it runs) and then enters the game. A failed task list gives the
// mission manager's alert and the button back.
#include <string>

#include "engine/layers/CCLayer.h"
#include "game/missions/MissionManager.h"

class CCMenuItem;
class CCScene;

class RouteStandInLayer : public CCLayer, public MissionManagerDelegate {
public:
    enum { kTagMenu = 1, kTagContinue = 2 };

    static CCScene* scene(const std::string& title);
    static RouteStandInLayer* create(const std::string& title);

    bool initWithTitle(const std::string& title);
    void onExit() override;
    void onContinue(CCObject* sender);
    void onTaskListLoaded() override;

private:
    RouteStandInLayer() = default;
    CCMenuItem* m_pContinue = nullptr; // a child
    bool m_bAwaitingTaskList = false;
};
