#pragma once
// FriendsHelpTeamView: the team that goes into the task once the helper is
// chosen: the team cards and the helper's leader card in six slots, the
// player's leader skill, the helper's (a friend's only; a stranger's does not
// count), the series and task names, and "开始任务", which starts the task.
//
// Slots: the team in slot order from slot 0, the helper in slot 5, the
// empty picture in every other slot. A task without fighters shows six empty
// slots; a task without a helper leaves slot 5 empty.
//
// Ownership: the page retains its task; the start callback's target (the
// choice page under it) is not retained. Main thread only.
#include "common/pages/NavigatorView.h"

class MissionInfo;
class NavigatorItem;

class FriendsHelpTeamView : public NavigatorView {
public:
    static constexpr int kSlots = 6;
    static constexpr int kHelperSlot = 5;
    // Tags of the slot pictures on the block's background: kSlotTag + slot.
    static constexpr int kSlotTag = 100;

    // An autoreleased page for the task, built, without scrolling.
    static FriendsHelpTeamView* create(MissionInfo* mission, NavigatorViewGroup* group);
    ~FriendsHelpTeamView() override;

    void buildContent() override;
    void viewDidAppear() override;

    virtual MissionInfo* getMissionInfo() { return m_mission; }
    // Retains the new task, releases the old one.
    virtual void setMissionInfo(MissionInfo* mission);

    // Called with the task when "开始任务" is pressed; target not retained.
    void setStartCallback(CCObject* target, SEL_CallFuncO selector);
    // The button's action.
    void onStart(CCObject* sender);

    // The one item holding the block, the names and the button.
    NavigatorItem* getPanel() const { return m_panel; }
    // The block's background, holding the slots and skill texts.
    CCNode* getTeamBlock() const { return m_block; }

private:
    FriendsHelpTeamView() = default;
    void build();
    void addTeamBlock();
    void addNames();

    MissionInfo* m_mission = nullptr;
    CCObject* m_startTarget = nullptr;
    SEL_CallFuncO m_startSelector = nullptr;
    NavigatorItem* m_panel = nullptr;
    CCNode* m_block = nullptr;
};
