/*
 * Bends a CCMoveTo sideways by a sine term on each update, so the node leaves the straight line
 * and still finishes on its end point.
 */
#include "battle/board/ItemMoveTo.h"

#include <cmath>

#include "engine/actions/CCActionTargets.h"

ItemMoveTo* ItemMoveTo::create(float duration, const CCPoint& endPoint) {
    auto* action = new ItemMoveTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, endPoint));
}

CCObject* ItemMoveTo::copyWithZone(CCZone* zone) {
    ItemMoveTo* copy = ccActionCopyInto<ItemMoveTo, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_endPosition);
    return copy;
}

CCPoint ItemMoveTo::arcPoint(const CCPoint& start, const CCPoint& delta, float t) {
    // s is 0 at both ends and 1.2 half-way, so half a step times s peaks at 0.6 of the step.
    const float s = static_cast<float>(std::sin(t * M_PI) * 1.2);
    const float dx = delta.x, dy = delta.y;
    if (dx != 0.f && dy != 0.f)
        return CCPoint(start.x + t * dx - dx * 0.5f * s, start.y + t * dy + dy * 0.5f * s);
    // With dx = 100 at t = 0.5 the node is at x + 50, y + 60; its partner with dx = -100 is at y -
    // 60.
    if (dx != 0.f)
        return CCPoint(start.x + t * dx, start.y + dx * 0.5f * s);
    return CCPoint(start.x + dy * 0.5f * s, start.y + t * dy);
}

void ItemMoveTo::update(float t) {
    CCNode* node = targetNode();
    if (node && ccActionProgressUsable(t))
        node->setPosition(arcPoint(m_startPosition, m_delta, t));
}
