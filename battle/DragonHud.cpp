// The battle layer's head-up parts: the element chart, the top bar and the
// troop info forwarders, and the pause menu's opening and closing.
#include "battle/Dragon.h"
#include "battle/pause/DMainView.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "battle/troopinfo/DragonTroopInfo.h"
#include "common/SettingsSettings.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"

namespace {
constexpr float kShadeSeconds = 0.12f;
constexpr unsigned char kShadeOpacity = 150;
} // namespace

void Dragon::buildHud() {
    if (!m_root)
        return;
    // The assignment inside the condition keeps this repeatable: a part that already exists is
    // skipped, and one whose create returned null is tried again on the next call.
    if (!m_troopInfo && (m_troopInfo = DragonTroopInfo::create())) {
        m_troopInfo->setPositionInPixels(CCPoint(320, 784));
        // The tag constant serves as the z order too, so changing its value also changes what the
        // part is drawn over.
        m_root->addChild(m_troopInfo, kTagTroopInfo, kTagTroopInfo);
    }
    if (!m_topMenu && (m_topMenu = DragonTopMenu::create()))
        m_root->addChild(m_topMenu, kTagTopMenu, kTagTopMenu);
}

void Dragon::refreshTopMenu() {
    if (m_topMenu)
        m_topMenu->refresh(getMission());
}

void Dragon::buildElementChart() {
    // Built at most once. A missing layer or picture leaves the pointer null, so a later call can
    // still succeed.
    if (m_elementChart || !m_effectLayer)
        return;
    CCSpriteFrame* frame = getSpriteFrameWithPlist("Attack_ElementsCommunity.png", "DragonItems.plist");
    if (!frame)
        return;
    m_elementChart = CCSprite::spriteWithSpriteFrame(frame);
    // Anchor (1, 1) pins the top right corner to (635, 900); the picture extends left and down
    // from there.
    m_elementChart->setAnchorPoint(CCPoint(1, 1));
    m_elementChart->setPositionInPixels(CCPoint(635, 900));
    m_effectLayer->addChild(m_elementChart, 0);
    updateElementChart();
}

void Dragon::updateElementChart() {
    if (m_elementChart)
        m_elementChart->setIsVisible(SettingsSettings::isAttributeRelationshipOn());
}

void Dragon::showTroopInfo(DPlayerTroop* troop) {
    if (m_troopInfo)
        m_troopInfo->showFor(troop);
}

void Dragon::hideTroopInfo() {
    if (m_troopInfo)
        m_troopInfo->hide();
}

void Dragon::addCoins(int coins) {
    if (m_topMenu)
        m_topMenu->addCoins(coins);
}

void Dragon::addBoxes(int boxes) {
    if (m_topMenu)
        m_topMenu->addBoxes(boxes);
}

void Dragon::openPauseMenu() {
    // A null group also counts as closed, so its own check has to stay.
    if (!m_pauseContainer || !m_pauseGroup || !isPauseMenuClosed())
        return;
    if (DMainView* page = DMainView::create(m_pauseGroup))
        page->push();
    CCLayerColor* shade = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), 1000, 1000);
    // A shade still fading out from a quick close keeps this tag. Removing it with cleanup ends
    // its actions, so closePauseMenu finds the new shade and not the old one.
    m_pauseContainer->removeChildByTag(kTagPauseShade, true);
    m_pauseContainer->addChild(shade, -1, kTagPauseShade);
    shade->runAction(CCFadeTo::actionWithDuration(kShadeSeconds, kShadeOpacity));
}

void Dragon::closePauseMenu() {
    if (CCNode* shade = m_pauseContainer ? m_pauseContainer->getChildByTag(kTagPauseShade) : nullptr) {
        // Closing within 0.12 s of opening would otherwise leave two fades writing the same
        // opacity.
        shade->stopAllActions();
        // CCFadeTo begins at the current opacity, so a half-shown shade fades on without a jump;
        // removeNode receives it afterwards.
        shade->runAction(CCSequence::actions(
            CCFadeTo::actionWithDuration(kShadeSeconds, 0),
            CCCallFuncN::actionWithTarget(this, callfuncN_selector(Dragon::removeNode)), nullptr));
    }
    // Runs even when there is no shade, so a switch changed in the pause pages takes effect.
    updateElementChart();
}

bool Dragon::isPauseMenuClosed() {
    return !m_pauseGroup || !m_pauseGroup->hasViews();
}
