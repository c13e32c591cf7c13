/*
 * Adds one to the dispatcher's hold count and takes it back, using a stored generation number to
 * tell whether that one is still counted.
 */
#include "engine/touch/CCTouchHold.h"

#include "engine/touch/CCTouchDispatcher.h"

void CCTouchHold::take() {
    if (isTaken())
        return;
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    ++dispatcher->m_nHolds;
    m_uGeneration = dispatcher->m_uHoldGeneration;
}

void CCTouchHold::release() {
    if (!isTaken()) {
        // Forgets a generation that a world reset has outdated, without touching the count.
        m_uGeneration = 0;
        return;
    }
    m_uGeneration = 0;
    --CCTouchDispatcher::sharedDispatcher()->m_nHolds;
}

bool CCTouchHold::isTaken() const {
    return m_uGeneration != 0 && m_uGeneration == CCTouchDispatcher::sharedDispatcher()->m_uHoldGeneration;
}
