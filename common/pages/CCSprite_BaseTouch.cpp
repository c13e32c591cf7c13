/*
 * Turns the dispatcher's begin, move, end and cancel calls for one claimed touch into hooks that a
 * subclass overrides, keeping the start point between them.
 */
#include "common/pages/CCSprite_BaseTouch.h"

#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"

CCSprite_BaseTouch* CCSprite_BaseTouch::create() {
    return makeAutoreleased<CCSprite_BaseTouch>([](CCSprite_BaseTouch* sprite) { return sprite->init(); });
}

bool CCSprite_BaseTouch::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isTouchForMe(touch))
        return false;
    m_touchStart = convertTouchToNodeSpace(touch);
    onPressed();
    return true;
}

void CCSprite_BaseTouch::ccTouchMoved(CCTouch* touch, CCEvent*) {
    onTouchMoved(touch);
}

// onReleased still sees the m_pressed a subclass set during the touch; it is zero by the time
// onClick runs. The limit is strict: a lift exactly 20 units away is no click.
void CCSprite_BaseTouch::ccTouchEnded(CCTouch* touch, CCEvent*) {
    onReleased();
    m_pressed = 0;
    if (ccpDistance(convertTouchToNodeSpace(touch), m_touchStart) < kTapSlop)
        onClick();
}

void CCSprite_BaseTouch::ccTouchCancelled(CCTouch*, CCEvent*) {
    onReleased();
    m_pressed = 0;
}

bool CCSprite_BaseTouch::isTouchForMe(CCTouch* touch) {
    return containsTouch(touch);
}

bool CCSprite_BaseTouch::containsTouch(CCTouch* touch) {
    CCPoint p = convertTouchToNodeSpace(touch);
    const CCSize& size = getContentSize();
    return CCRect::CCRectContainsPoint(CCRect(0, 0, size.width, size.height), p);
}

void CCSprite_BaseTouch::onEnter() {
    CCSprite::onEnter();
}

void CCSprite_BaseTouch::onExit() {
    // Removed before the base step, so the dispatcher drops its entry even when the exit ends this
    // sprite.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCSprite::onExit();
}
