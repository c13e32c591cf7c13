/*
 * Hands a wrapped action a reshaped progress value: each update() turns t into a curve value and
 * passes it to m_pOther. The base class owns that pointer and forwards start, stop and copy to it,
 * so the subclasses mainly supply a curve and a reverse. The exponential, bounce and back curves
 * reverse from in to out and back, while the rate eases keep their class and invert the rate. An
 * ease must be initialised with an action before these calls, as m_pOther is used without a null
 * test.
 */
#include "engine/actions/CCActionEase.h"

#include <math.h>

#include "engine/support/CCLog.h"

namespace {

// The overshoot of the back eases, and the overshoot plus one.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;

// A new autoreleased ease of class E over action (with a rate where E takes
// one), or null.
template <class E, class... Rate> E* makeEase(CCActionInterval* action, Rate... rate) {
    E* ease = new E();
    return ccActionAutoreleased(ease, ease->initWithAction(action, rate...));
}

// An ease of class E over the reverse of inner, or null when inner has none.
template <class E, class... Rate> E* easeOverReverseOf(CCActionInterval* inner, Rate... rate) {
    CCActionInterval* reversed = inner->reverse();
    // Tested here because makeEase would log a null as an error, though an action without a
    // reverse is a normal case.
    return reversed ? makeEase<E>(reversed, rate...) : nullptr;
}

} // namespace

// ---- CCActionEase ----

CCActionEase::~CCActionEase() {
    CC_SAFE_RELEASE(m_pOther);
}

CCActionEase* CCActionEase::actionWithAction(CCActionInterval* action) {
    return makeEase<CCActionEase>(action);
}

bool CCActionEase::initWithAction(CCActionInterval* action) {
    if (!action) {
        CCLOGERROR("CCActionEase: the action to ease is null");
        return false;
    }
    initWithDuration(action->getDuration());
    ccActionHold(m_pOther, action);
    return true;
}

CCObject* CCActionEase::copyWithZone(CCZone* zone) {
    CCActionEase* copy = ccActionCopyInto<CCActionEase, CCActionInterval>(this, zone);
    // copy() gives this method a reference of its own and initWithAction takes another for the new
    // ease, so the first is released to leave the ease as the only owner.
    CCActionInterval* inner = static_cast<CCActionInterval*>(m_pOther->copy());
    copy->initWithAction(inner);
    inner->release();
    return copy;
}

void CCActionEase::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    m_pOther->startWithTarget(target);
}

void CCActionEase::stop() {
    m_pOther->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float t) {
    m_pOther->update(t);
}

CCActionInterval* CCActionEase::reverse() {
    return easeOverReverseOf<CCActionEase>(m_pOther);
}

// ---- CCEaseRateAction ----

CCEaseRateAction* CCEaseRateAction::actionWithAction(CCActionInterval* action, float rate) {
    return makeEase<CCEaseRateAction>(action, rate);
}

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
    m_fRate = rate;
    return CCActionEase::initWithAction(action);
}

CCObject* CCEaseRateAction::copyWithZone(CCZone* zone) {
    CCEaseRateAction* copy = ccActionCopyInto<CCEaseRateAction, CCActionEase>(this, zone);
    // The base copy initialises with the action alone, which leaves the rate at 0; without this
    // line a copied ease in would compute t ^ 0 = 1 and jump straight to its end.
    copy->m_fRate = m_fRate;
    return copy;
}

CCActionInterval* CCEaseRateAction::reverse() {
    return easeOverReverseOf<CCEaseRateAction>(m_pOther, 1.f / m_fRate);
}

// ---- CCEaseIn ----

CCEaseIn* CCEaseIn::actionWithAction(CCActionInterval* action, float rate) {
    return makeEase<CCEaseIn>(action, rate);
}

CCObject* CCEaseIn::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseIn, CCEaseRateAction>(this, zone);
}

void CCEaseIn::update(float t) {
    // With rate 2, t = 0.5 gives 0.25: half the time, a quarter of the way. A positive rate keeps
    // 0 and 1 in place.
    m_pOther->update(powf(t, m_fRate));
}

CCActionInterval* CCEaseIn::reverse() {
    return easeOverReverseOf<CCEaseIn>(m_pOther, 1.f / m_fRate);
}

// ---- CCEaseOut ----

CCEaseOut* CCEaseOut::actionWithAction(CCActionInterval* action, float rate) {
    return makeEase<CCEaseOut>(action, rate);
}

CCObject* CCEaseOut::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseOut, CCEaseRateAction>(this, zone);
}

void CCEaseOut::update(float t) {
    m_pOther->update(powf(t, 1.f / m_fRate));
}

CCActionInterval* CCEaseOut::reverse() {
    return easeOverReverseOf<CCEaseOut>(m_pOther, 1.f / m_fRate);
}

// ---- CCEaseExponentialIn ----

CCEaseExponentialIn* CCEaseExponentialIn::actionWithAction(CCActionInterval* action) {
    return makeEase<CCEaseExponentialIn>(action);
}

CCObject* CCEaseExponentialIn::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseExponentialIn, CCActionEase>(this, zone);
}

void CCEaseExponentialIn::update(float t) {
    // Without the test for 0 the start would be 2 ^ -10 - 0.001, about -0.00002, slightly behind
    // the starting point.
    m_pOther->update(t == 0.f ? 0.f : exp2f(10.f * (t - 1.f)) - 0.001f);
}

CCActionInterval* CCEaseExponentialIn::reverse() {
    return easeOverReverseOf<CCEaseExponentialOut>(m_pOther);
}

// ---- CCEaseExponentialOut ----

CCEaseExponentialOut* CCEaseExponentialOut::actionWithAction(CCActionInterval* action) {
    return makeEase<CCEaseExponentialOut>(action);
}

CCObject* CCEaseExponentialOut::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseExponentialOut, CCActionEase>(this, zone);
}

void CCEaseExponentialOut::update(float t) {
    // At t = 1 the formula alone gives 1 - 2 ^ -10, about 0.99902, so the end is set apart to land
    // on exactly 1.
    m_pOther->update(t == 1.f ? 1.f : 1.f - exp2f(-10.f * t));
}

CCActionInterval* CCEaseExponentialOut::reverse() {
    return easeOverReverseOf<CCEaseExponentialIn>(m_pOther);
}

// ---- CCEaseBounce ----

float CCEaseBounce::bounceTime(float t) {
    // The arc boundaries are compared in double precision, the arcs in single.
    double at = t;
    if (at < 1 / 2.75)
        return 7.5625f * t * t;
    if (at < 2 / 2.75) {
        // The offset is 1.5 / 2.75, the middle of this arc. At the right edge u = 0.5 / 2.75,
        // which adds 0.25 to 0.75 and meets the next arc at 1.
        float u = t - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (at < 2.5 / 2.75) {
        float u = t - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    // The last arc includes t = 1, where u = 0.125 / 2.75 adds 0.015625 to 0.984375 and gives 1.
    float u = t - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}

// ---- CCEaseBounceIn ----

CCEaseBounceIn* CCEaseBounceIn::actionWithAction(CCActionInterval* action) {
    return makeEase<CCEaseBounceIn>(action);
}

CCObject* CCEaseBounceIn::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseBounceIn, CCEaseBounce>(this, zone);
}

void CCEaseBounceIn::update(float t) {
    // Flips the curve in both time and value, which moves the small bounces to the start: t = 0.5
    // gives 1 - 0.765625 = 0.234375.
    m_pOther->update(1.f - bounceTime(1.f - t));
}

CCActionInterval* CCEaseBounceIn::reverse() {
    return easeOverReverseOf<CCEaseBounceOut>(m_pOther);
}

// ---- CCEaseBounceOut ----

CCEaseBounceOut* CCEaseBounceOut::actionWithAction(CCActionInterval* action) {
    return makeEase<CCEaseBounceOut>(action);
}

CCObject* CCEaseBounceOut::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseBounceOut, CCEaseBounce>(this, zone);
}

void CCEaseBounceOut::update(float t) {
    m_pOther->update(bounceTime(t));
}

CCActionInterval* CCEaseBounceOut::reverse() {
    return easeOverReverseOf<CCEaseBounceIn>(m_pOther);
}

// ---- CCEaseBackIn ----

CCEaseBackIn* CCEaseBackIn::actionWithAction(CCActionInterval* action) {
    return makeEase<CCEaseBackIn>(action);
}

CCObject* CCEaseBackIn::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseBackIn, CCActionEase>(this, zone);
}

void CCEaseBackIn::update(float t) {
    // Negative until t = 1.70158 / 2.70158, about 0.63: t = 0.5 gives 0.25 * (1.35079 - 1.70158),
    // about -0.088.
    m_pOther->update(t * t * (kBackOvershootPlusOne * t - kBackOvershoot));
}

CCActionInterval* CCEaseBackIn::reverse() {
    return easeOverReverseOf<CCEaseBackOut>(m_pOther);
}

// ---- CCEaseBackOut ----

CCEaseBackOut* CCEaseBackOut::actionWithAction(CCActionInterval* action) {
    return makeEase<CCEaseBackOut>(action);
}

CCObject* CCEaseBackOut::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCEaseBackOut, CCActionEase>(this, zone);
}

void CCEaseBackOut::update(float t) {
    // u runs from -1 to 0, which puts the overshoot near the end: t = 0 gives -1 + 1 = 0, t = 0.5
    // about 1.088.
    float u = t - 1.f;
    m_pOther->update(u * u * (kBackOvershootPlusOne * u + kBackOvershoot) + 1.f);
}

CCActionInterval* CCEaseBackOut::reverse() {
    return easeOverReverseOf<CCEaseBackIn>(m_pOther);
}
