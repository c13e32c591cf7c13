#include "battle/pause/DMainView.h"

#include "battle/DragonViewHost.h"
#include "battle/pause/DView_ExitMission.h"
#include "battle/pause/DView_MissionBonus.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/SettingsLayer.h"

DMainView* DMainView::create(NavigatorViewGroup* group) {
    auto* page = new DMainView();
    // The whole screen's height: the rows stack down from 690 under a tall title.
    if (!page->initWithGroupAndSize(group, CCSize(kPageWidth, 960))) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void DMainView::buildContent() {
    m_titleHeight = 270;
    m_bottomMargin = 0;
    setScrollEnabled(false);
    // The first page of its group: no back button.
    setTitle(getLocalizedString("设置").c_str(), false, kDefaultTitleColour);
    addMenuItem("button_setting.png", "设置", kTagSettings);
    addMenuItem("lv1_Reward.png", "查看当前奖励", kTagRewards);
    addMenuItem("button_backtomenu.png", "退出任务", kTagExit);
    addMenuItem("lv1_Back.png", "关闭", kTagClose);
}

void DMainView::addMenuItem(const char* iconFrame, const char* text, int tag) {
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initWithDefaultBackground(this))
        return;
    CCSpriteFrame* frame = getSpriteFrameWithPlist(iconFrame, "HomePage.plist");
    item->addIconAndLabel(frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr,
                          getLocalizedString(text).c_str(), ccc3(255, 228, 113), 36);
    item->setTag(tag);
    // The row owns its call-back; the call-back names the row without keeping it.
    item->setClickCallback(
        CCCallFunc0::actionWithTarget(this, callfunc0_selector(DMainView::onItemClicked), item));
    addItem(item);
    SwallowTouchesLayer* blocker = SwallowTouchesLayer::create();
    blocker->setPriority(-1);
    addChild(blocker);
}

void DMainView::onItemClicked(void* data) {
    auto* item = static_cast<NavigatorItem*>(data);
    if (!item)
        return;
    NavigatorViewGroup* group = getGroup();
    switch (item->getTag()) {
    case kTagSettings:
        if (NavigatorView* page = SettingsLayer::create(group))
            page->push();
        break;
    case kTagRewards:
        if (NavigatorView* page = DView_MissionBonus::create(group))
            page->push();
        break;
    case kTagExit:
        if (NavigatorView* page = DView_ExitMission::create(group))
            page->push();
        break;
    case kTagClose:
        goBack();
        if (DragonViewHost* host = DragonViewHost::current())
            host->closePauseMenu();
        break;
    default:
        break;
    }
}
