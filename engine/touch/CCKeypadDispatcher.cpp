/*
 * Keeps an ordered list of handlers, one for each registration, behind a shared instance built on
 * demand. Adding wraps the delegate in a handler; removing searches from the front for a handler
 * with the same delegate pointer.
 */
#include "engine/touch/CCKeypadDispatcher.h"

#include "engine/touch/CCKeypadHandler.h"
#include "engine/support/CCWorldReset.h"

namespace {
CCKeypadDispatcher* s_keypadDispatcher = nullptr;
} // namespace

CCKeypadDispatcher* CCKeypadDispatcher::sharedDispatcher() {
    if (!s_keypadDispatcher) {
        s_keypadDispatcher = new CCKeypadDispatcher();
        // Runs again for an instance made after a purge, since the purge nulls the pointer.
        ccRegisterWorldPurge("CCKeypadDispatcher", kCCPurgeEngine, &purgeSharedDispatcher);
    }
    return s_keypadDispatcher;
}

void CCKeypadDispatcher::purgeSharedDispatcher() {
    CC_SAFE_RELEASE_NULL(s_keypadDispatcher);
}

CCKeypadDispatcher::CCKeypadDispatcher() : m_pDelegates(new CCMutableArray<CCKeypadHandler*>()) {}

CCKeypadDispatcher::~CCKeypadDispatcher() {
    m_pDelegates->release();
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
    if (delegate)
        m_pDelegates->addObject(CCKeypadHandler::handlerWithDelegate(delegate));
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
    if (!delegate)
        return;
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        if (m_pDelegates->getObjectAtIndex(i)->getDelegate() == delegate) {
            // Returning at once leaves later duplicates registered: from A, B, A, removing A
            // leaves B, A.
            m_pDelegates->removeObjectAtIndex(i);
            return;
        }
    }
}
