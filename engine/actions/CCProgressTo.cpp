/*
 * Moves a progress timer's percentage in a straight line from the value read at the start to the
 * one given, finding the timer again by dynamic_cast on each update.
 */
#include "engine/actions/CCProgressTo.h"

#include <cmath>

#include "engine/misc/CCProgressTimer.h"

CCProgressTo* CCProgressTo::actionWithDuration(float duration, float percentage) {
    CCProgressTo* action = new CCProgressTo();
    return ccActionAutoreleased(action, action->initWithDuration(duration, percentage));
}

bool CCProgressTo::initWithDuration(float duration, float percentage) {
    CCActionInterval::initWithDuration(duration);
    m_fTo = percentage;
    return true;
}

CCObject* CCProgressTo::copyWithZone(CCZone* zone) {
    CCProgressTo* copy = ccActionCopyInto<CCProgressTo, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fTo);
    return copy;
}

void CCProgressTo::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    if (auto* timer = dynamic_cast<CCProgressTimer*>(target)) {
        m_fFrom = timer->getPercentage();
        // Only exactly 100 counts as full; 99.5 goes on from 99.5. From a full bar to 50, t = 0.5
        // therefore shows 25, not 75.
        if (m_fFrom == 100.f)
            m_fFrom = 0.f;
    }
}

void CCProgressTo::update(float t) {
    auto* timer = dynamic_cast<CCProgressTimer*>(m_pTarget);
    // A progress that is NaN or infinite is skipped, so the timer keeps its last percentage.
    if (!timer || !std::isfinite(t))
        return;
    timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * t);
}
