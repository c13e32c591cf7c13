/*
 * Turns and scales nodes by interpolating from values read at the start: each update sets start +
 * difference x progress, so rounding does not build up from frame to frame. The factories pass
 * their settings to initWithDuration, startWithTarget derives the start values and, where needed,
 * the differences, and update applies them. The "to" actions work out the difference from an end
 * value, while the "by" actions take it from an angle or a factor. CCScaleBy reuses CCScaleTo's
 * fields and update and replaces only the differences.
 */
#include "engine/actions/CCActionTransform.h"

#include <math.h>

#include "engine/actions/CCActionTargets.h"

// ---- CCRotateTo ----

CCRotateTo* CCRotateTo::actionWithDuration(float duration, float angle) {
    CCRotateTo* action = new CCRotateTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, angle));
}

bool CCRotateTo::initWithDuration(float duration, float angle) {
    CCActionInterval::initWithDuration(duration);
    m_fDstAngle = angle;
    return true;
}

CCObject* CCRotateTo::copyWithZone(CCZone* zone) {
    CCRotateTo* copy = ccActionCopyInto<CCRotateTo, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fDstAngle);
    return copy;
}

void CCRotateTo::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* node = targetNode();
    if (!node)
        return;
    float rotation = node->getRotation();
    // fmodf keeps the sign of the rotation, so the start angle lies strictly between -360 and 360
    // and shows the same picture as before: 730 becomes 10 and -370 becomes -10.
    m_fStartAngle = rotation > 0.f ? fmodf(rotation, 360.f) : fmodf(rotation, -360.f);
    m_fDiffAngle = m_fDstAngle - m_fStartAngle;
    // A node at -350 turning to 20 has a difference of 370, which becomes 10, so it ends at -340,
    // the same direction as 20. A difference of exactly 180 either way is left as it is. A value
    // just reduced here ends up above -180, so the next test cannot undo it.
    if (m_fDiffAngle > 180.f)
        m_fDiffAngle -= 360.f;
    if (m_fDiffAngle < -180.f)
        m_fDiffAngle += 360.f;
}

void CCRotateTo::update(float t) {
    CCNode* node = targetNode();
    if (node && ccActionProgressUsable(t))
        node->setRotation(m_fStartAngle + m_fDiffAngle * t);
}

// ---- CCRotateBy ----

CCRotateBy* CCRotateBy::actionWithDuration(float duration, float angle) {
    CCRotateBy* action = new CCRotateBy();
    return ccActionAutoreleased(action, action->initWithDuration(duration, angle));
}

bool CCRotateBy::initWithDuration(float duration, float angle) {
    CCActionInterval::initWithDuration(duration);
    m_fAngle = angle;
    return true;
}

CCObject* CCRotateBy::copyWithZone(CCZone* zone) {
    CCRotateBy* copy = ccActionCopyInto<CCRotateBy, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fAngle);
    return copy;
}

void CCRotateBy::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCNode* node = targetNode())
        m_fStartAngle = node->getRotation();
}

void CCRotateBy::update(float t) {
    CCNode* node = targetNode();
    if (node && ccActionProgressUsable(t))
        node->setRotation(m_fStartAngle + m_fAngle * t);
}

CCActionInterval* CCRotateBy::reverse() {
    // m_fAngle is not changed by a run, so the reverse is the same before, during and after one.
    return CCRotateBy::actionWithDuration(m_fDuration, -m_fAngle);
}

// ---- CCScaleTo ----

CCScaleTo* CCScaleTo::actionWithDuration(float duration, float scale) {
    CCScaleTo* action = new CCScaleTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, scale));
}

CCScaleTo* CCScaleTo::actionWithDuration(float duration, float scaleX, float scaleY) {
    CCScaleTo* action = new CCScaleTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, scaleX, scaleY));
}

bool CCScaleTo::initWithDuration(float duration, float scale) {
    // The same factor for both axes; the overload with two factors does the storing.
    return initWithDuration(duration, scale, scale);
}

bool CCScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = scaleX;
    m_fEndScaleY = scaleY;
    return true;
}

CCObject* CCScaleTo::copyWithZone(CCZone* zone) {
    CCScaleTo* copy = ccActionCopyInto<CCScaleTo, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return copy;
}

void CCScaleTo::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* node = targetNode();
    if (!node)
        return;
    // Both axes are read separately, so a node with unequal scales reaches the end on both at the
    // same time. From 1 to 3, t = 0.5 gives 2.
    m_fStartScaleX = node->getScaleX();
    m_fStartScaleY = node->getScaleY();
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float t) {
    CCNode* node = targetNode();
    if (!node || !ccActionProgressUsable(t))
        return;
    node->setScaleX(m_fStartScaleX + m_fDeltaX * t);
    node->setScaleY(m_fStartScaleY + m_fDeltaY * t);
}

// ---- CCScaleBy ----

CCScaleBy* CCScaleBy::actionWithDuration(float duration, float scale) {
    CCScaleBy* action = new CCScaleBy();
    return ccActionAutoreleased(action, action->initWithDuration(duration, scale));
}

CCScaleBy* CCScaleBy::actionWithDuration(float duration, float scaleX, float scaleY) {
    CCScaleBy* action = new CCScaleBy();
    return ccActionAutoreleased(action, action->initWithDuration(duration, scaleX, scaleY));
}

CCObject* CCScaleBy::copyWithZone(CCZone* zone) {
    CCScaleBy* copy = ccActionCopyInto<CCScaleBy, CCActionInterval>(this, zone);
    // The end scales hold factors in this class, and they go into the copy as factors; they are
    // multiplied in only when the copy starts.
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return copy;
}

void CCScaleBy::startWithTarget(CCObject* target) {
    // The base start supplies the node's current scales. Its differences treat the factors as
    // absolute scales, so they are replaced below.
    CCScaleTo::startWithTarget(target);
    // Without a node the start scales were not read in this call, so there is nothing to derive
    // the differences from.
    if (!targetNode())
        return;
    // With a start scale of 2 and a factor of 3 the difference is 2 x 3 - 2 = 4, so the node ends
    // at 6. The factor itself stays in m_fEndScaleX, which keeps restarts, copies and reverse
    // correct.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

CCActionInterval* CCScaleBy::reverse() {
    // Callers must be ready for null here, and one zero factor is enough to cause it, even if the
    // other axis could be undone.
    if (m_fEndScaleX == 0.f || m_fEndScaleY == 0.f)
        return nullptr;
    // A factor of 4 gives 0.25: a node taken from 2 to 8 goes back to 2. Negative factors work
    // too, as -1 is its own inverse and mirrors the node back.
    return CCScaleBy::actionWithDuration(m_fDuration, 1.f / m_fEndScaleX, 1.f / m_fEndScaleY);
}
