/*
 * Builds the two kinds of touch registration. Both pass through the base initWithDelegate(), which
 * refuses a delegate without a CCObject side and otherwise holds a reference that the destructor
 * gives back; the targeted kind adds a swallow flag and its set of claimed touches.
 */
#include "engine/touch/CCTouchHandler.h"

#include "engine/support/CCLog.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouchDelegate.h"

namespace {
CCObject* objectSide(CCTouchDelegate* delegate) {
    return dynamic_cast<CCObject*>(delegate);
}
} // namespace

CCTouchHandler::~CCTouchHandler() {
    if (CCObject* object = objectSide(m_pDelegate))
        object->release();
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
    CCObject* object = objectSide(delegate);
    if (!object) {
        CCLOGERROR("CCTouchHandler: a touch delegate must be a CCObject; not registered");
        return false;
    }
    // Retaining first keeps the delegate alive when the same one is passed again.
    object->retain();
    if (CCObject* old = objectSide(m_pDelegate))
        old->release();
    m_pDelegate = delegate;
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    CCStandardTouchHandler* handler = new CCStandardTouchHandler();
    if (!handler->initWithDelegate(delegate, priority)) {
        // Gives up the reference from new; no delegate was stored, so the destructor has none to
        // release.
        handler->release();
        return nullptr;
    }
    // The creation reference goes to the pool, so a handler turned away as a duplicate needs no
    // cleanup by the caller.
    handler->autorelease();
    return handler;
}

// Made in the constructor, so the destructor has a set to release even when initialisation was
// refused.
CCTargetedTouchHandler::CCTargetedTouchHandler() : m_pClaimedTouches(new CCSet()) {}

CCTargetedTouchHandler::~CCTargetedTouchHandler() {
    m_pClaimedTouches->release();
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority,
                                                                    bool swallows) {
    CCTargetedTouchHandler* handler = new CCTargetedTouchHandler();
    if (!handler->initWithDelegate(delegate, priority, swallows)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows) {
    if (!CCTouchHandler::initWithDelegate(delegate, priority))
        return false;
    m_bSwallowsTouches = swallows;
    return true;
}
