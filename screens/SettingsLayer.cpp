/*
 * Builds a page with a single row that holds the settings panel. The panel's OK calls the row,
 * which plays a sound and closes the page that owns it. The page keeps its pointer to the row only
 * after the row has been built and added.
 */
#include "screens/SettingsLayer.h"

#include "common/SettingsSettings.h"
#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "net/resources/LocalizedStrings.h"

SettingsItem* SettingsItem::create() {
    auto* item = new SettingsItem();
    item->autorelease();
    return item;
}

bool SettingsItem::initWithPage(NavigatorView* page) {
    if (!initWithHeight(page, 657 - 153))
        return false;
    SettingsSettings* panel = SettingsSettings::create();
    if (!panel)
        return false;
    const CCSize& size = getContentSizeInPixels();
    panel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Anchor and position are both centres, so the panel sits in the middle of the row whatever
    // its own size.
    panel->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    panel->setTarget(this);
    panel->setCallback(callfuncO_selector(SettingsItem::onClose));
    addChild(panel);
    m_panel = panel;
    return true;
}

void SettingsItem::onClose(CCObject* sender) {
    SoundManager::instance()->playEffect4();
    goBackToOwner();
}

SettingsLayer* SettingsLayer::create(NavigatorViewGroup* group) {
    auto* page = new SettingsLayer();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void SettingsLayer::buildContent() {
    setTitle(getLocalizedString("设置").c_str(), kDefaultTitleColour);
    SettingsItem* row = SettingsItem::create();
    // On failure the page keeps its title but has no row, and m_item stays null, which getPanel
    // relies on.
    if (!row->initWithPage(this))
        return;
    addItem(row);
    m_item = row;
}

void SettingsLayer::viewWillAppear() {
    showHeaderTip(getLocalizedString("设定调整游戏内相关内容").c_str(), 0);
}
