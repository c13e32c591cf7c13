/*
 * Moves nodes along a line, in hops or along a cubic curve, each action computing the position
 * afresh from the start position and the progress instead of adding to the last position. The
 * factories build an action and hand it to initWithDuration, which stores the settings;
 * startWithTarget then reads the node's position, and update places the node for each progress
 * value. A start must therefore come before the first update. Settings survive a run, so that
 * copies, reversals and further starts work from what the caller gave, while start positions
 * belong to a single run.
 */
#include "engine/actions/CCActionMove.h"

#include <math.h>

#include "engine/actions/CCActionTargets.h"
#include "engine/support/CCPointExtension.h"

namespace {

// start + delta x t, per axis.
CCPoint along(const CCPoint& start, const CCPoint& delta, float t) {
    // From (10, 0) with a delta of (20, 8), t = 0.5 gives (20, 4); t = 1.1 overshoots to (32,
    // 8.8).
    return CCPoint(start.x + delta.x * t, start.y + delta.y * t);
}

// One axis of the cubic Bezier through a, b, c, d at t.
float bezierAt(float a, float b, float c, float d, float t) {
    // The four weights add up to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. The
    // exponents are whole numbers, so powf stays defined when t passes 1 and 1 - t turns negative.
    return powf(1.f - t, 3.f) * a + 3.f * t * powf(1.f - t, 2.f) * b + 3.f * powf(t, 2.f) * (1.f - t) * c +
           powf(t, 3.f) * d;
}

} // namespace

// ---- CCMoveTo ----

CCMoveTo* CCMoveTo::actionWithDuration(float duration, const CCPoint& position) {
    CCMoveTo* action = new CCMoveTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, position));
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position) {
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

CCObject* CCMoveTo::copyWithZone(CCZone* zone) {
    CCMoveTo* copy = ccActionCopyInto<CCMoveTo, CCActionInterval>(this, zone);
    // Only the duration and the end are handed over here; the copy works out its own start
    // position and delta when it is started.
    copy->initWithDuration(m_fDuration, m_endPosition);
    return copy;
}

void CCMoveTo::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCNode* node = targetNode()) {
        // Reading the position at each start lets a repeated or delayed move begin wherever the
        // node then stands. The delta depends on it, so it is computed second.
        m_startPosition = node->getPosition();
        m_delta = ccpSub(m_endPosition, m_startPosition);
    }
}

void CCMoveTo::update(float t) {
    CCNode* node = targetNode();
    if (node && ccActionProgressUsable(t))
        node->setPosition(along(m_startPosition, m_delta, t));
}

// ---- CCMoveBy ----

CCMoveBy* CCMoveBy::actionWithDuration(float duration, const CCPoint& offset) {
    CCMoveBy* action = new CCMoveBy();
    return ccActionAutoreleased(action, action->initWithDuration(duration, offset));
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& offset) {
    CCActionInterval::initWithDuration(duration);
    m_delta = offset;
    return true;
}

CCObject* CCMoveBy::copyWithZone(CCZone* zone) {
    CCMoveBy* copy = ccActionCopyInto<CCMoveBy, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_delta);
    return copy;
}

void CCMoveBy::startWithTarget(CCObject* target) {
    // CCMoveTo's start would turn the offset into end - start.
    CCPoint offset = m_delta;
    // The base start is still needed for the node's position. With m_endPosition at zero it leaves
    // minus that position in m_delta: for a node at (5, 5) that is (-5, -5), whatever the offset
    // was.
    CCMoveTo::startWithTarget(target);
    // Putting the offset back makes the inherited update move by it, and keeps m_delta valid for
    // copyWithZone, reverse and the next start.
    m_delta = offset;
}

CCActionInterval* CCMoveBy::reverse() {
    return CCMoveBy::actionWithDuration(m_fDuration, ccpNeg(m_delta));
}

// ---- CCJumpBy ----

CCJumpBy* CCJumpBy::actionWithDuration(float duration, const CCPoint& offset, float height,
                                       unsigned int jumps) {
    CCJumpBy* action = new CCJumpBy();
    return ccActionAutoreleased(action, action->initWithDuration(duration, offset, height, jumps));
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& offset, float height, unsigned int jumps) {
    CCActionInterval::initWithDuration(duration);
    m_delta = offset;
    m_height = height;
    m_uJumps = jumps;
    return true;
}

CCObject* CCJumpBy::copyWithZone(CCZone* zone) {
    CCJumpBy* copy = ccActionCopyInto<CCJumpBy, CCActionInterval>(this, zone);
    // All four settings must be passed on, since the hop height and count shape the path as much
    // as the offset does.
    copy->initWithDuration(m_fDuration, m_delta, m_height, m_uJumps);
    return copy;
}

void CCJumpBy::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCNode* node = targetNode())
        m_startPosition = node->getPosition();
}

void CCJumpBy::update(float t) {
    CCNode* node = targetNode();
    if (!node || !ccActionProgressUsable(t))
        return;
    // f runs 0..1 within each hop; the hop's height is the parabola 4h f (1 - f).
    float f = fmodf(t * static_cast<float>(m_uJumps), 1.f);
    // With 2 jumps of height 40 and an offset of (100, 0), t = 0.25 gives f = 0.5, so the node is
    // 25 across and 40 up, at the top of its first hop. At t = 1, f wraps to 0 and the node lands
    // exactly on the offset. With 0 jumps f stays 0 and the path is the straight line.
    float x = m_delta.x * t;
    float y = 4.f * m_height * f * (1.f - f) + m_delta.y * t;
    node->setPosition(ccpAdd(m_startPosition, CCPoint(x, y)));
}

CCActionInterval* CCJumpBy::reverse() {
    // The height keeps its sign, so the hops of the way back also rise instead of dipping below
    // the line.
    return CCJumpBy::actionWithDuration(m_fDuration, ccpNeg(m_delta), m_height, m_uJumps);
}

// ---- CCBezierBy ----

CCBezierBy* CCBezierBy::actionWithDuration(float duration, const ccBezierConfig& config) {
    CCBezierBy* action = new CCBezierBy();
    return ccActionAutoreleased(action, action->initWithDuration(duration, config));
}

bool CCBezierBy::initWithDuration(float duration, const ccBezierConfig& config) {
    CCActionInterval::initWithDuration(duration);
    m_sConfig = config;
    return true;
}

CCObject* CCBezierBy::copyWithZone(CCZone* zone) {
    CCBezierBy* copy = ccActionCopyInto<CCBezierBy, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_sConfig);
    return copy;
}

void CCBezierBy::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCNode* node = targetNode())
        m_startPosition = node->getPosition();
    // The run works on its own copy of the points, which lets CCBezierTo rewrite them after
    // calling this method without touching the configured ones.
    m_sRun = m_sConfig;
}

void CCBezierBy::update(float t) {
    CCNode* node = targetNode();
    if (!node || !ccActionProgressUsable(t))
        return;
    // The path starts at offset 0 from the start position.
    float x = bezierAt(0.f, m_sRun.controlPoint1.x, m_sRun.controlPoint2.x, m_sRun.endPosition.x, t);
    float y = bezierAt(0.f, m_sRun.controlPoint1.y, m_sRun.controlPoint2.y, m_sRun.endPosition.y, t);
    node->setPosition(ccpAdd(m_startPosition, CCPoint(x, y)));
}

CCActionInterval* CCBezierBy::reverse() {
    ccBezierConfig back;
    // Measured from the old end, every point shifts by minus that end, and the control points swap
    // because the path is walked the other way. With end (10, 0) and control points (2, 4) and (8,
    // 4), the way back has end (-10, 0) and control points (-2, 4) and (-8, 4).
    back.endPosition = ccpNeg(m_sConfig.endPosition);
    back.controlPoint1 = ccpAdd(m_sConfig.controlPoint2, ccpNeg(m_sConfig.endPosition));
    back.controlPoint2 = ccpAdd(m_sConfig.controlPoint1, ccpNeg(m_sConfig.endPosition));
    return CCBezierBy::actionWithDuration(m_fDuration, back);
}

// ---- CCBezierTo ----

CCBezierTo* CCBezierTo::actionWithDuration(float duration, const ccBezierConfig& config) {
    CCBezierTo* action = new CCBezierTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, config));
}

CCObject* CCBezierTo::copyWithZone(CCZone* zone) {
    CCBezierTo* copy = ccActionCopyInto<CCBezierTo, CCActionInterval>(this, zone);
    // The absolute points are passed on, not the offsets in m_sRun, so the copy can start from a
    // different position and still reach the same end.
    copy->initWithDuration(m_fDuration, m_sConfig);
    return copy;
}

void CCBezierTo::startWithTarget(CCObject* target) {
    CCBezierBy::startWithTarget(target);
    // The base start has to come first, as it reads m_startPosition and would overwrite m_sRun.
    // For a node at (100, 50), an end of (300, 50) becomes the offset (200, 0), which the
    // inherited update adds back to the start position.
    m_sRun.endPosition = ccpSub(m_sConfig.endPosition, m_startPosition);
    m_sRun.controlPoint1 = ccpSub(m_sConfig.controlPoint1, m_startPosition);
    m_sRun.controlPoint2 = ccpSub(m_sConfig.controlPoint2, m_startPosition);
}
