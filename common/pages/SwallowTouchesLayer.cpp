/*
 * Listens for touches while it is on the stage and sorts a claimed touch into moves and a possible
 * tap. The start point kept when the touch begins is what its end is measured against.
 */
#include "common/pages/SwallowTouchesLayer.h"

#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {
constexpr float kLayerTapLimit = 20.f;
}

SwallowTouchesLayer* SwallowTouchesLayer::create() {
    auto* layer = new SwallowTouchesLayer();
    layer->autorelease();
    return layer;
}

bool SwallowTouchesLayer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_startPoint = convertTouchToNodeSpace(touch);
    const CCSize& size = getContentSize();
    // Both sides must be zero to claim everything; a size of 100 by 0 goes on to the box test.
    if (size.width == 0.f && size.height == 0.f)
        return true;
    return CCRect::CCRectContainsPoint(CCRect(0, 0, size.width, size.height), m_startPoint);
}

void SwallowTouchesLayer::ccTouchMoved(CCTouch* touch, CCEvent*) {
    onTouchMoved(touch);
}

void SwallowTouchesLayer::ccTouchEnded(CCTouch* touch, CCEvent*) {
    // Only the end point counts: a touch that wanders 50 units off and comes back within the limit
    // is still a tap.
    if (ccpDistance(convertTouchToNodeSpace(touch), m_startPoint) <= kLayerTapLimit)
        onTap(touch);
}

void SwallowTouchesLayer::onEnter() {
    CCNode::onEnter();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, m_priority, true);
}

void SwallowTouchesLayer::onExit() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCNode::onExit();
}
