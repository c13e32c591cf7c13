/*
 * Builds the first page of the pause menu and routes taps on its rows. buildContent adds the rows
 * through addMenuItem, which gives each one a tag and a call-back on this page. A tap runs that
 * call-back, which finds the row again by its tag and hands it to onItemClicked, where the tag
 * decides what happens. Settings, rewards and exit push a further page on the same group; close
 * goes back and then has the battle layer shut the menu.
 */
#include "battle/pause/DMainView.h"

#include "game/ScreenSeams.h"
#include "battle/DragonViewHost.h"
#include "battle/pause/DView_ExitMission.h"
#include "battle/pause/DView_MissionBonus.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/LocalizedStrings.h"

DMainView* DMainView::create(NavigatorViewGroup* group) {
    auto* page = new DMainView();
    // The whole screen's height: the rows stack down from 690 under a tall title.
    if (!page->initWithGroupAndSize(group, CCSize(kPageWidth, 960))) {
        // Not yet autoreleased, so the page is deleted by hand; once autorelease has run below, a
        // delete would free it twice.
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void DMainView::buildContent() {
    // On the 960 high page this leaves 960 - 270 = 690, the height the rows stack down from.
    m_titleHeight = 270;
    m_bottomMargin = 0;
    setScrollEnabled(false);
    // The first page of its group: no back button.
    setTitle(getLocalizedString("设置").c_str(), false, kDefaultTitleColour);
    addMenuItem("button_setting.png", "设置", kTagSettings, callfunc_selector(DMainView::onSettingsRow));
    addMenuItem("lv1_Reward.png", "查看当前奖励", kTagRewards, callfunc_selector(DMainView::onRewardsRow));
    addMenuItem("button_backtomenu.png", "退出任务", kTagExit, callfunc_selector(DMainView::onExitRow));
    addMenuItem("lv1_Back.png", "关闭", kTagClose, callfunc_selector(DMainView::onCloseRow));
}

// The text is the key for getLocalizedString, not the final wording. If the row's background
// cannot be made, only this row is left out and the others are still added.
void DMainView::addMenuItem(const char* iconFrame, const char* text, int tag, SEL_CallFunc onTap) {
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initWithDefaultBackground(this))
        return;
    // A missing picture does not cost the row: it is passed on as null and the label is still set.
    CCSpriteFrame* frame = getSpriteFrameWithPlist(iconFrame, "HomePage.plist");
    item->addIconAndLabel(frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr,
                          getLocalizedString(text).c_str(), ccc3(255, 228, 113), 36);
    item->setTag(tag);
    // The row owns its call-back, so the call-back finds its row by tag
    // rather than keeping it.
    item->setClickCallback(CCCallFunc::actionWithTarget(this, onTap));
    addItem(item);
    // The blocker is a child of the page, not of the row, and is reached only when the row was
    // made, so there is one for each row added.
    SwallowTouchesLayer* blocker = SwallowTouchesLayer::create();
    blocker->setPriority(-1);
    addChild(blocker);
}

// The first match wins, so tags must stay unique on this page. Null means the row was never added;
// onItemClicked ignores it. The cast is unchecked, so m_items must hold nothing but NavigatorItem
// objects.
NavigatorItem* DMainView::rowWithTag(int tag) {
    for (unsigned i = 0; i < m_items->count(); ++i) {
        auto* item = static_cast<NavigatorItem*>(m_items->getObjectAtIndex(i));
        if (item->getTag() == tag)
            return item;
    }
    return nullptr;
}

void DMainView::onSettingsRow() {
    onItemClicked(rowWithTag(kTagSettings));
}

void DMainView::onRewardsRow() {
    onItemClicked(rowWithTag(kTagRewards));
}

void DMainView::onExitRow() {
    onItemClicked(rowWithTag(kTagExit));
}

void DMainView::onCloseRow() {
    onItemClicked(rowWithTag(kTagClose));
}

void DMainView::onItemClicked(NavigatorItem* item) {
    if (!item)
        return;
    NavigatorViewGroup* group = getGroup();
    switch (item->getTag()) {
    case kTagSettings:
        if (NavigatorView* page = seamSettingsPage(group))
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
        // The code after goBack touches no member of this page, only the static host, so it does
        // not depend on the page still being on the group.
        goBack();
        if (DragonViewHost* host = DragonViewHost::current())
            host->closePauseMenu();
        break;
    default:
        break;
    }
}
