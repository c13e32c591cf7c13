#pragma once
// SettingsLayer: the settings page, one row (SettingsItem) carrying the
// settings panel (SettingsSettings: music, game sound, element relationship,
// skill confirmation, OK). The battle's pause menu pushes it on its own page
// stack. A switch saves at once; OK only closes the page.
//
// Main thread only.
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorView.h"

class SettingsSettings;

class SettingsItem : public NavigatorItem {
public:
    static SettingsItem* create();
    // A row of 504 on the page holding a new panel whose OK closes the page.
    bool initWithPage(NavigatorView* page);
    void onClose(CCObject* sender);
    SettingsSettings* getPanel() const { return m_panel; }

private:
    SettingsItem() = default;
    SettingsSettings* m_panel = nullptr; // a child of the row
};

class SettingsLayer : public NavigatorView {
public:
    // A new autoreleased page on group; the caller pushes it.
    static SettingsLayer* create(NavigatorViewGroup* group);

    void buildContent() override;
    // Shows the settings' tip in the header.
    void viewWillAppear() override;

    // Null when the panel could not be built.
    SettingsSettings* getPanel() const { return m_item ? m_item->getPanel() : nullptr; }

private:
    SettingsLayer() = default;

    SettingsItem* m_item = nullptr; // a row of the page
};
