/*
 * Asks for confirmation before the mission is left. buildContent makes an alert row whose OK runs
 * onConfirm and whose Cancel runs goBack, with a warning text laid over it. onConfirm sets a flag,
 * starts the slide-out and schedules leave, which passes the request to the battle layer.
 */
#include "battle/pause/DView_ExitMission.h"

#include "battle/DragonViewHost.h"
#include "common/popups/NavigatorItem_Alert.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/resources/LocalizedStrings.h"

DView_ExitMission* DView_ExitMission::create(NavigatorViewGroup* group) {
    auto* page = new DView_ExitMission();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void DView_ExitMission::buildContent() {
    m_bottomMargin = 0;
    setTitle(getLocalizedString("确定退出任务吗？").c_str(), kDefaultTitleColour);
    m_alert = NavigatorItem_Alert::create(
        this, CCCallFunc::actionWithTarget(this, callfunc_selector(DView_ExitMission::onConfirm)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::goBack)));
    // addWarning reads the alert's size and adds to it, so it must not run without one; the page
    // then shows its title only.
    if (!m_alert)
        return;
    addWarning();
    addItem(m_alert);
}

void DView_ExitMission::addWarning() {
    // The label takes its box and font size in points, while the position below is in pixels. At a
    // scale factor of 2 the box is 170 by 150 points and the font 12.
    const float s = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* warning = CCLabelTTF::labelWithString(
        getLocalizedString("如果现在退出任务的话，本次得到的幻兽，金钱，XP将无效!\n 确定要继续吗？").c_str(),
        CCSize(340.f / s, 300.f / s), CCTextAlignmentLeft, "Helvetica-Bold", 24.f / s);
    if (!warning)
        return;
    const CCSize& size = m_alert->getContentSizeInPixels();
    warning->setPositionInPixels(CCPoint(size.width * 0.5f, size.height * 0.5f));
    warning->setColor(ccc3(255, 255, 255));
    m_alert->addChild(warning);
}

void DView_ExitMission::onConfirm() {
    // One leave, however often OK is tapped while the page slides out.
    if (m_leaving)
        return;
    // Nothing sets this back to false, so one page object can confirm once.
    m_leaving = true;
    hideAnimated(nullptr, kSlideDuration);
    // The same duration as the slide, so that leave comes when the page has moved out, not during
    // the movement.
    runCallAfterDelay(this, kSlideDuration, callfunc_selector(DView_ExitMission::leave));
}

void DView_ExitMission::leave() {
    if (DragonViewHost* host = DragonViewHost::current())
        host->leaveAfterExit();
}
