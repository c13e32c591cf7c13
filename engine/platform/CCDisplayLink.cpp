/*
 * Schedules a callback by refresh number: the run loop offers the current refresh, and the link
 * fires once that reaches its next due one.
 */
#include "engine/platform/CCDisplayLink.h"

#include "engine/platform/CCRunLoop.h"

CCDisplayLink* CCDisplayLink::create(std::function<void(CCDisplayLink*)> target) {
    CCDisplayLink* link = new CCDisplayLink();
    link->m_target = std::move(target);
    link->autorelease();
    return link;
}

void CCDisplayLink::addToRunLoop(CCRunLoop* runLoop) {
    if (!runLoop || m_pRunLoop || m_bInvalidated)
        return;
    m_pRunLoop = runLoop;
    m_nNextRefresh = runLoop->currentRefresh() + 1;
    runLoop->addDisplayLink(this);
}

void CCDisplayLink::invalidate() {
    if (m_bInvalidated)
        return;
    m_bInvalidated = true;
    m_target = nullptr;
    if (CCRunLoop* runLoop = m_pRunLoop) {
        m_pRunLoop = nullptr;
        runLoop->removeDisplayLink(this); // may release this link: touch nothing after
    }
}

bool CCDisplayLink::fireIfDue(int64_t currentRefresh) {
    if (m_bInvalidated || currentRefresh < m_nNextRefresh)
        return false;
    // Set before the target runs, so a nested call for the same refresh does not fire again. With
    // interval 2, a link due at 10 but fired at 13 is next due at 15.
    m_nNextRefresh = currentRefresh + m_nFrameInterval;
    // A copy: the target may invalidate this link, which drops m_target.
    std::function<void(CCDisplayLink*)> target = m_target;
    if (target)
        target(this);
    return true;
}
