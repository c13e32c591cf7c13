#include "engine/actions/CCAction.h"

#include <cmath>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"

namespace {
// The shortest duration an interval action may have (2^-23 s).
constexpr float kMinimumDuration = 1.1920929e-7f;
} // namespace

// ---- CCAction ----

CCObject* CCAction::copyWithZone(CCZone* zone) {
    CCAction* copy =
        zone && zone->m_pCopyObject ? static_cast<CCAction*>(zone->m_pCopyObject) : new CCAction();
    copy->m_nTag = m_nTag;
    return copy;
}

void CCAction::startWithTarget(CCObject* target) {
    m_pStartTarget = m_pTarget = target;
    forgetCasts(); // a new object may sit where an old target was
}

void CCAction::stop() {
    m_pTarget = nullptr;
}

void CCAction::castTargetToNode() {
    m_nodeCastFor = m_pTarget;
    m_castNode = dynamic_cast<CCNode*>(m_pTarget);
}

void CCAction::castTargetToColor() {
    m_colorCastFor = m_pTarget;
    m_castColor = dynamic_cast<CCRGBAProtocol*>(m_pTarget);
}

// ---- CCFiniteTimeAction ----

CCObject* CCFiniteTimeAction::copyWithZone(CCZone* zone) {
    CCFiniteTimeAction* copy = ccActionCopyInto<CCFiniteTimeAction, CCAction>(this, zone);
    copy->m_fDuration = m_fDuration;
    return copy;
}

// ---- CCActionInterval ----

bool CCActionInterval::initWithDuration(float duration) {
    m_fDuration = duration > 0.f ? duration : kMinimumDuration;
    m_fElapsed = 0.f;
    m_bFirstTick = true;
    return true;
}

CCObject* CCActionInterval::copyWithZone(CCZone* zone) {
    CCActionInterval* copy = ccActionCopyInto<CCActionInterval, CCFiniteTimeAction>(this, zone);
    copy->initWithDuration(m_fDuration);
    return copy;
}

bool CCActionInterval::isDone() {
    return m_fElapsed >= m_fDuration;
}

void CCActionInterval::startWithTarget(CCObject* target) {
    CCFiniteTimeAction::startWithTarget(target);
    m_fElapsed = 0.f;
    m_bFirstTick = true;
}

void CCActionInterval::step(float dt) {
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_fElapsed = 0.f;
    } else {
        m_fElapsed += dt;
    }
    float progress = m_fElapsed / m_fDuration;
    // A quotient that is not a number (0/0 from a zero duration set by hand) counts as done.
    if (std::isnan(progress))
        progress = 1.f;
    update(progress < 1.f ? progress : 1.f);
}

// ---- CCActionInstant ----

CCObject* CCActionInstant::copyWithZone(CCZone* zone) {
    CCActionInstant* copy = ccActionCopyInto<CCActionInstant, CCFiniteTimeAction>(this, zone);
    return copy;
}

CCFiniteTimeAction* CCActionInstant::reverse() {
    CCFiniteTimeAction* copy = static_cast<CCFiniteTimeAction*>(this->copy());
    copy->autorelease();
    return copy;
}
