/*
 * Shows a tutorial page inside the navigator: a panel, a text chosen by the page type from 1 to 5,
 * and an OK button once a callback is set. The type is fixed at creation and decides both the text
 * and what happens when the page appears, when the tabs are limited to the one the lesson needs or
 * an arrow is shown. The arrow is taken away again when the page leaves.
 */
#include "battle/tutorial/NoviceAlertNavigateView.h"

#include "services/PlatformServices.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr int kAllTabsOff = 255;
constexpr int kCardsTab = 2;
constexpr int kSummonsTab = 4;

// Entry type - 1 belongs to each type, so the order matters and textOfType's upper bound must
// follow the number of entries. The text is also the key given to getLocalizedString, so rewording
// it changes the lookup. The last entry is several literals joined into one string.
const char* const kTypeTexts[] = {
    "现在我们一起来学习怎么配置自己的战斗队伍！\n请进入【队伍管理】选择幻兽要放置的位置!",
    "现在一起来学习将幻兽进行合成，使其变得更强!\n请进入【合成幻兽】选择要进行合成的幻兽！",
    "GEMS是游戏中特殊且非常珍贵的货币!\n可以用来实现抽奖，扩大仓库等特殊功能！",
    "现在试着使用GEMS去\n进行一次【黄金抽奖】！",
    "恭喜你！\n非常完美的完成了全部的新手任务教程！\n对整个游戏流程也相当熟悉了吧！\n现在就去开启属于你的大冒"
    "险"
    "新纪程吧！\n祝你好运！",
};

} // namespace

// The type is stored before initWithGroup, so whatever is built during initialisation can already
// read it. A failed page is deleted directly, as it has not been autoreleased yet.
NoviceAlertNavigateView* NoviceAlertNavigateView::create(NavigatorViewGroup* group, int type) {
    auto* page = new NoviceAlertNavigateView();
    page->m_type = type;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

const char* NoviceAlertNavigateView::textOfType(int type) {
    if (type < 1 || type > 5)
        return "";
    return kTypeTexts[type - 1];
}

// Without a selector the page comes back with no OK button. The result is null when create fails.
NavigatorView* NoviceAlertNavigateView::createForSummons(NavigatorViewGroup* group, int type,
                                                         CCObject* okTarget, SEL_CallFunc okSelector) {
    NoviceAlertNavigateView* page = create(group, type);
    if (page && okSelector)
        page->setOkCallback(okTarget, okSelector);
    return page;
}

// No retain is taken here, so the caller keeps the target alive for as long as the button can be
// tapped.
void NoviceAlertNavigateView::setOkCallback(CCObject* target, SEL_CallFunc selector) {
    m_okTarget = target;
    m_okSelector = selector;
    showOkButton();
}

void NoviceAlertNavigateView::showOkButton() {
    if (!m_okTarget || !m_okSelector)
        return;
    // Setting a callback twice replaces the button instead of laying a second one over it.
    removeChildByTag(kOkMenuTag, true);
    // Font and box sizes are in points and need dividing, while the InPixels positions do not.
    // With a factor of 2 the font size 30 becomes 15, and (320, 368) stays as it is.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCMenuItemBT* ok = CCMenuItemBT::createWithFile(
        getResourcePath("btn_210X84_green.png").c_str(), getLocalizedString("OK").c_str(), this,
        menu_selector(NoviceAlertNavigateView::onOk), 30 / scale, -1, 1.f);
    if (!ok)
        return; // logged by the button
    ok->setPositionInPixels(CCPoint(320, 368));
    CCMenu* menu = CCMenu::node();
    // A new CCMenu stands at the centre of the screen; moving it to the origin makes the button's
    // position count from the page's corner.
    menu->setPosition(CCPoint(0, 0));
    menu->addChild(ok);
    addChild(menu, 1, kOkMenuTag);
}

void NoviceAlertNavigateView::onOk(CCObject*) {
    if (m_okTarget && m_okSelector)
        (m_okTarget->*m_okSelector)();
}

void NoviceAlertNavigateView::buildContent() {
    buildBackground();
    addStepText();
}

void NoviceAlertNavigateView::buildBackground() {
    NavigatorView::setTitle("", kDefaultTitleColour);
    if (getTitleItem())
        getTitleItem()->setIsVisible(false);
    setScrollEnabled(false);
    CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("Alert_Bg_Small.png").c_str());
    // A missing picture costs only the panel; buildContent still adds the text afterwards.
    if (!panel) {
        CCLOGERROR("tutorial page: no panel picture Alert_Bg_Small.png");
        return;
    }
    panel->setPositionInPixels(CCPoint(320, 480));
    addChild(panel);
}

void NoviceAlertNavigateView::addStepText() {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const char* text = textOfType(m_type);
    // An unknown type has an empty text, which skips the lookup and gives an empty label.
    const std::string shown = *text ? getLocalizedString(text) : std::string();
    CCLabelTTF* label = CCLabelTTF::labelWithString(shown.c_str(), CCSize(460 / scale, 180 / scale),
                                                    CCTextAlignmentLeft, "Helvetica", 24 / scale);
    if (!label)
        return;
    label->setColor(ccc3(255, 255, 255));
    label->setPositionInPixels(CCPoint(320, 500));
    addChild(label, 1);
}

void NoviceAlertNavigateView::viewDidAppear() {
    NavigatorView::viewDidAppear();
    pointAtTab();
}

// Types 1 and 2 leave only the cards tab open, type 4 only the summons tab. Type 3 switches the
// tabs off and shows its arrow even when no navigator exists. Type 5 changes nothing.
void NoviceAlertNavigateView::pointAtTab() {
    if (m_type == 3)
        showGuideArrowAtPoint(288, 432);
    if (!Navigator::exists())
        return;
    Navigator* navigator = Navigator::shared();
    switch (m_type) {
    case 1:
    case 2:
        navigator->enableOnlyTab(kCardsTab);
        break;
    case 3:
        navigator->setDisabledTabs(kAllTabsOff);
        break;
    case 4:
        navigator->enableOnlyTab(kSummonsTab);
        break;
    default:
        break;
    }
}

void NoviceAlertNavigateView::viewWillDisappear() {
    hideGuideArrow();
    NavigatorView::viewWillDisappear();
}
