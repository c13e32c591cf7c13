#include "screens/SettingsLayer.h"

#include "common/SettingsSettings.h"
#include "common/SoundManager.h"
#include "common/pages/NavigatorItem.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/menus/CCMenuItemToggle.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {
constexpr float kRowHeight = 160.f;
} // namespace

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
    NavigatorItem* row = NavigatorItem::create();
    if (!row->initWithHeight(this, kRowHeight))
        return;
    const CCSize& size = row->getContentSizeInPixels();
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(getLocalizedString("属性关系:").c_str(),
                                                        "Helvetica-Bold", 24.f / CC_CONTENT_SCALE_FACTOR())) {
        label->setAnchorPoint(CCPoint(1, 0.5f));
        label->setPositionInPixels(CCPoint(size.width * 0.44f - 10, size.height * 0.5f));
        row->addChild(label);
    }
    CCMenuItemImage* on =
        CCMenuItemImage::itemFromNormalImage(getResourcePath("popup_switch_on.png").c_str(), nullptr);
    CCMenuItemImage* off =
        CCMenuItemImage::itemFromNormalImage(getResourcePath("popup_switch_Off.png").c_str(), nullptr);
    if (on && off) {
        m_attributeSwitch =
            CCMenuItemToggle::itemWithTarget(this, menu_selector(SettingsLayer::onSwitch), on, off, nullptr);
        m_attributeSwitch->setSelectedIndex(SettingsSettings::isAttributeRelationshipOn() ? 0 : 1);
        m_attributeSwitch->setAnchorPoint(CCPoint(0, 0.5f));
        m_attributeSwitch->setPositionInPixels(CCPoint(size.width * 0.44f, size.height * 0.5f));
        CCMenu* menu = CCMenu::menuWithItem(m_attributeSwitch);
        menu->setPosition(CCPointZero);
        row->addChild(menu);
    }
    addItem(row);
}

void SettingsLayer::onSwitch(CCObject* sender) {
    SoundManager::instance()->playEffect4();
    auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender);
    if (toggle)
        SettingsSettings::setAttributeRelationship(toggle->getSelectedIndex() == 0);
}
