/*
 * Turns an action's progress into opacity or colour bytes and writes them to the target through
 * its colour protocol. The plain fades work from fixed ends, while the fade and tint to a given
 * value read their starting point from the target in startWithTarget, so that call must come
 * before update. Each update first drops out when the target has no colour protocol or the
 * progress is not usable, then does its arithmetic through the shared byte helpers.
 */
#include "engine/actions/CCActionColor.h"

#include <math.h>

#include "engine/actions/CCActionTargets.h"

namespace {

// The low 8 bits of value truncated toward zero. Reducing by 256 first gives
// the same bits and keeps the conversion defined for any finite value.
uint8_t lowByte(float value) {
    if (value >= 0.f && value < 256.f) // the usual case: fmodf would change nothing
        return static_cast<uint8_t>(static_cast<int>(value));
    // The mask brings a negative remainder back into byte range: 300.7 leaves 44.7 and gives 44,
    // while -10.5 becomes -10 and gives 246.
    return static_cast<uint8_t>(static_cast<int>(fmodf(value, 256.f)) & 0xFF);
}

// from + (to - from) x t as a colour byte.
uint8_t byteBetween(uint8_t from, uint8_t to, float t) {
    // The difference is taken as int, so it can be negative: from 200 to 100 at t 0.25 gives 200 -
    // 25 = 175.
    return lowByte(static_cast<float>(from) + static_cast<float>(to - from) * t);
}

// The target's colour protocol when t may be applied to it, else null.
CCRGBAProtocol* colorTargetFor(CCRGBAProtocol* target, float t) {
    return ccActionProgressUsable(t) ? target : nullptr;
}

} // namespace

// ---- CCFadeIn ----

CCFadeIn* CCFadeIn::actionWithDuration(float duration) {
    CCFadeIn* action = new CCFadeIn();
    return ccActionAutoreleased(action, action->initWithDuration(duration));
}

CCObject* CCFadeIn::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCFadeIn, CCActionInterval>(this, zone);
}

void CCFadeIn::update(float t) {
    // The opacity the target had before plays no part: update(0) sets it to 0 at once, and t 0.5
    // gives 127.5, stored as 127.
    if (CCRGBAProtocol* color = colorTargetFor(targetColor(), t))
        color->setOpacity(lowByte(255.f * t));
}

CCActionInterval* CCFadeIn::reverse() {
    // The reverse is built from the duration alone, so it does not carry this action's tag.
    return CCFadeOut::actionWithDuration(m_fDuration);
}

// ---- CCFadeOut ----

CCFadeOut* CCFadeOut::actionWithDuration(float duration) {
    CCFadeOut* action = new CCFadeOut();
    return ccActionAutoreleased(action, action->initWithDuration(duration));
}

CCObject* CCFadeOut::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCFadeOut, CCActionInterval>(this, zone);
}

void CCFadeOut::update(float t) {
    if (CCRGBAProtocol* color = colorTargetFor(targetColor(), t))
        color->setOpacity(lowByte(255.f * (1.f - t)));
}

CCActionInterval* CCFadeOut::reverse() {
    return CCFadeIn::actionWithDuration(m_fDuration);
}

// ---- CCFadeTo ----

CCFadeTo* CCFadeTo::actionWithDuration(float duration, uint8_t opacity) {
    CCFadeTo* action = new CCFadeTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, opacity));
}

bool CCFadeTo::initWithDuration(float duration, uint8_t opacity) {
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

CCObject* CCFadeTo::copyWithZone(CCZone* zone) {
    CCFadeTo* copy = ccActionCopyInto<CCFadeTo, CCActionInterval>(this, zone);
    // The starting opacity is not copied, because the copy reads its own when it is started.
    copy->initWithDuration(m_fDuration, m_toOpacity);
    return copy;
}

void CCFadeTo::startWithTarget(CCObject* target) {
    // The base call must come first: it sets the target that targetColor() reads and clears the
    // casts remembered for the previous one.
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* color = targetColor())
        m_fromOpacity = color->getOpacity();
}

void CCFadeTo::update(float t) {
    if (CCRGBAProtocol* color = colorTargetFor(targetColor(), t))
        color->setOpacity(byteBetween(m_fromOpacity, m_toOpacity, t));
}

// ---- CCTintTo ----

CCTintTo* CCTintTo::actionWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    CCTintTo* action = new CCTintTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, red, green, blue));
}

bool CCTintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    return true;
}

CCObject* CCTintTo::copyWithZone(CCZone* zone) {
    CCTintTo* copy = ccActionCopyInto<CCTintTo, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return copy;
}

void CCTintTo::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* color = targetColor())
        m_from = color->getColor();
}

void CCTintTo::update(float t) {
    CCRGBAProtocol* color = colorTargetFor(targetColor(), t);
    if (!color)
        return;
    // Each channel moves on its own from the colour read at start, so all three reach their end
    // values together at t 1.
    color->setColor(ccc3(byteBetween(m_from.r, m_to.r, t), byteBetween(m_from.g, m_to.g, t),
                         byteBetween(m_from.b, m_to.b, t)));
}
