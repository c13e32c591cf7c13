#pragma once
// DView_MissionBonus: the pause menu's view of what the mission has given so
// far: a chest for every dropped card (by its rarity; up to five make one
// centred row, more fill rows of five downwards) and the coins and experience
// earned. OK and the back button return to the main pause page.
//
// The mission is the battle layer's (none: no chest, 0 and 0). Main thread only.
#include "common/pages/NavigatorView.h"

class MissionInfo;
class NavigatorItem_Alert;

class DView_MissionBonus : public NavigatorView {
public:
    static constexpr float kBoxPitch = 80.f;
    static constexpr int kBoxesPerRow = 5;
    // Chests shown: two rows of five, above the earnings (the result's card
    // rows show as many).
    static constexpr int kShownBoxes = 10;

    // A new autoreleased page on group showing the battle's mission; the
    // caller pushes it.
    static DView_MissionBonus* create(NavigatorViewGroup* group);
    // The same for a given mission (null: nothing earned).
    static DView_MissionBonus* createForMission(NavigatorViewGroup* group, MissionInfo* mission);

    void buildContent() override;

    NavigatorItem_Alert* getAlert() const { return m_alert; }
    // The node holding the chests (null without an alert row).
    CCNode* getBoxes() const { return m_boxes; }

private:
    DView_MissionBonus() = default;
    void addCardBoxes();
    void addEarnings();

    MissionInfo* m_mission = nullptr; // read while building only
    NavigatorItem_Alert* m_alert = nullptr;
    CCNode* m_boxes = nullptr;
};
