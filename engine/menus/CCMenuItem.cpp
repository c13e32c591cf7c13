/*
 * Stores a listener and selector, places and hit-tests the item's rectangle, and calls the
 * selector on activation.
 */
#include "engine/menus/CCMenuItem.h"

bool CCMenuItem::initWithTarget(CCObject* listener, SEL_MenuHandler selector) {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pListener = listener;
    m_pfnSelector = selector;
    m_bIsEnabled = true;
    m_bIsSelected = false;
    return true;
}

void CCMenuItem::setTarget(CCObject* listener, SEL_MenuHandler selector) {
    m_pListener = listener;
    m_pfnSelector = selector;
}

CCRect CCMenuItem::rect() {
    const CCSize& size = getContentSize();
    const CCPoint& anchor = getAnchorPoint();
    return CCRect(m_tPosition.x - size.width * anchor.x, m_tPosition.y - size.height * anchor.y, size.width,
                  size.height);
}

bool CCMenuItem::containsTouch(CCTouch* touch) {
    CCRect bounds = rect();
    // Node space starts at the item's own corner, so the parent-space origin is dropped and the
    // size is kept.
    bounds.origin = CCPointZero;
    return bounds.containsPoint(convertTouchToNodeSpace(touch));
}

void CCMenuItem::activate() {
    if (!m_bIsEnabled)
        return;
    retain();
    if (m_pListener && m_pfnSelector)
        (m_pListener->*m_pfnSelector)(this);
    // May destroy the item, so nothing may use it after this.
    release();
}
