#pragma once
// SettingsLayer: the settings page. For now it holds the one switch the battle
// needs, the element-relationship display ("属性关系:"), which the battle's
// pause menu pushes on its own page stack; the menu page's full settings
// panel (music, sound, skill confirmation, OK) joins it with the menu screens.
//
// A switch tap saves at once (SettingsSettings). Main thread only.
#include "common/pages/NavigatorView.h"

class CCMenuItemToggle;

class SettingsLayer : public NavigatorView {
public:
    // A new autoreleased page on group; the caller pushes it.
    static SettingsLayer* create(NavigatorViewGroup* group);

    void buildContent() override;
    // The switch's target: index 0 is on.
    void onSwitch(CCObject* sender);

    CCMenuItemToggle* getAttributeSwitch() const { return m_attributeSwitch; }

private:
    SettingsLayer() = default;

    CCMenuItemToggle* m_attributeSwitch = nullptr; // a child of the row's menu
};
