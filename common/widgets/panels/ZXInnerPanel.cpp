/*
 * Builds a pop-up layer around one background picture and passes the panel itself to a stored
 * target's callback when asked.
 */
#include "common/widgets/panels/ZXInnerPanel.h"

#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

bool ZXInnerPanel::init() {
    if (!CCLayer::init())
        return false;
    CCSprite* background = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (!background) {
        CCLOGWARN("pop-up panel: no picture bg_Main.png");
        return false;
    }
    background->setAnchorPoint(CCPoint(0, 0));
    background->setPosition(CCPoint(0, 0));
    addChild(background, -1, kBackgroundTag);
    // The anchor point is a fraction of the content size, so the panel needs the picture's size to
    // be placed by it.
    setContentSizeInPixels(background->getContentSizeInPixels());
    setIsRelativeAnchorPoint(true);
    return true;
}

void ZXInnerPanel::callBack() {
    if (m_target && m_callback)
        (m_target->*m_callback)(this);
}
