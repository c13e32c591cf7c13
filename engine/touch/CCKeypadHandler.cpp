/*
 * Ties a delegate's lifetime to a handler's. The delegate interface has no reference counting of
 * its own, so retain and release go through a dynamic_cast to CCObject, and a null result refuses
 * the registration.
 */
#include "engine/touch/CCKeypadHandler.h"

#include "engine/support/CCLog.h"
#include "engine/touch/CCKeypadDelegate.h"

namespace {
CCObject* objectSide(CCKeypadDelegate* delegate) {
    return dynamic_cast<CCObject*>(delegate);
}
} // namespace

CCKeypadHandler* CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate* delegate) {
    CCKeypadHandler* handler = new CCKeypadHandler();
    if (!handler->initWithDelegate(delegate)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

CCKeypadHandler::~CCKeypadHandler() {
    if (CCObject* object = objectSide(m_pDelegate))
        object->release();
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* delegate) {
    CCObject* object = objectSide(delegate);
    if (!object) {
        CCLOGERROR("CCKeypadHandler: a keypad delegate must be a CCObject; not registered");
        return false;
    }
    // Retained before the old one is released, so initialising again with the same delegate cannot
    // drop its last reference.
    object->retain();
    if (CCObject* old = objectSide(m_pDelegate))
        old->release();
    m_pDelegate = delegate;
    return true;
}
