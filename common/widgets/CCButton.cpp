/*
 * Shows a sprite with a title and turns a claimed touch into a call of the owner's selector. The
 * dispatcher should know the button just while it is both enabled and running, so the flag's
 * setter, onEnter and onExit each bring the registration up to date. A touch starts in
 * ccTouchBegan, which keeps its start point, and ends in ccTouchEnded, which measures from that
 * point.
 */
#include "common/widgets/CCButton.h"

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouchDispatcher.h"

CCButton* CCButton::create() {
    CCButton* button = new CCButton();
    button->autorelease();
    return button;
}

void CCButton::setSpriteAndTitle(CCNode* sprite, const char* title, const ccColor3B& color, int fontSize) {
    removeAllChildrenWithCleanup(true);
    if (!sprite)
        return;
    addChild(sprite);
    const CCSize size = sprite->getContentSizeInPixels();
    setContentSizeInPixels(size);
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    sprite->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    // The size is turned from pixels to points: 30 at a content scale of 2 becomes 15.
    CCLabelTTF* label = CCLabelTTF::labelWithString(title ? title : "", "Helvetica-Bold",
                                                    fontSize / CC_CONTENT_SCALE_FACTOR(), 2);
    if (!label)
        return;
    label->setColor(color);
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    label->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    sprite->addChild(label);
}

void CCButton::setIsTouchEnabled(bool on) {
    if (on == m_touchEnabled)
        return;
    m_touchEnabled = on;
    // Off screen just the flag changes; onEnter registers the button later if the flag is still
    // on.
    if (!getIsRunning())
        return;
    if (on)
        registerWithTouchDispatcher();
    else
        unregisterWithTouchDispatcher();
}

void CCButton::registerWithTouchDispatcher() {
    if (m_touchEnabled)
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void CCButton::unregisterWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCButton::onEnter() {
    CCNode::onEnter();
    registerWithTouchDispatcher();
}

void CCButton::onExit() {
    unregisterWithTouchDispatcher();
    CCNode::onExit();
}

bool CCButton::containsTouch(CCTouch* touch) {
    if (!getIsRunning())
        return false;
    // A button under a hidden parent is not on screen either.
    for (CCNode* node = this; node; node = node->getParent())
        if (!node->getIsVisible())
            return false;
    // The converted touch is in points, hence getContentSize and not the pixel size; the edges
    // count as inside.
    const CCPoint p = convertTouchToNodeSpace(touch);
    const CCSize& size = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

bool CCButton::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_touchStart = convertTouchToNodeSpace(touch);
    return containsTouch(touch);
}

void CCButton::ccTouchEnded(CCTouch* touch, CCEvent*) {
    const CCPoint end = convertTouchToNodeSpace(touch);
    // Both points are in the button's own space. A move of 12 across and 16 up is exactly 20 and
    // calls nothing.
    if (ccpDistance(end, m_touchStart) < kTapDistance && target && selector)
        (target->*selector)(this);
}
