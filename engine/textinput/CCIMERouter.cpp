/*
 * Decides which registered text receiver holds the keyboard. An attach or detach first asks the
 * delegates concerned, then changes m_pHolder, and only then tells them, so their callbacks
 * already see the new state. Receivers register in their base constructor and unregister in their
 * base destructor, which keeps destroyed ones out of the list and out of m_pHolder.
 */
#include "engine/textinput/CCIMERouter.h"
#include "engine/support/CCWorldReset.h"

#include <algorithm>
#include <vector>

CCIMEDelegate::CCIMEDelegate() {
    CCIMERouter::sharedRouter()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate() {
    // The derived part is already gone here, so removal must not rely on the delegate's virtual
    // methods and tells it nothing.
    CCIMERouter::sharedRouter()->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME() {
    return CCIMERouter::sharedRouter()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME() {
    return CCIMERouter::sharedRouter()->detachDelegateWithIME(this);
}

CCIMERouter* CCIMERouter::sharedRouter() {
    // Never destroyed: delegates living in static objects unregister at exit.
    static CCIMERouter* s_router = [] {
        // The purge gets the router through sharedRouter(), so it may run only once this
        // initialiser has returned.
        ccRegisterWorldPurge("CCIMERouter", kCCPurgeEngine, [] {
            // Delegates that outlive a purge are no longer listed: attaching them fails, and their
            // destructor finds nothing to remove.
            sharedRouter()->m_delegates.clear();
            sharedRouter()->m_pHolder = nullptr;
        });
        return new CCIMERouter();
    }();
    return s_router;
}

bool CCIMERouter::isListed(CCIMEDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void CCIMERouter::addDelegate(CCIMEDelegate* delegate) {
    if (!delegate || isListed(delegate))
        return;
    m_delegates.push_front(delegate);
}

void CCIMERouter::removeDelegate(CCIMEDelegate* delegate) {
    if (!delegate || !isListed(delegate))
        return;
    if (m_pHolder == delegate)
        m_pHolder = nullptr;
    m_delegates.remove(delegate);
}

bool CCIMERouter::attachDelegateWithIME(CCIMEDelegate* delegate) {
    if (!delegate || !isListed(delegate))
        return false;
    if (m_pHolder) {
        // Both must agree before anything changes; the newcomer is not asked when the holder
        // refuses. A holder that attaches again also comes through here and is detached first.
        if (!m_pHolder->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        CCIMEDelegate* old = m_pHolder;
        m_pHolder = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    m_pHolder = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool CCIMERouter::detachDelegateWithIME(CCIMEDelegate* delegate) {
    if (!delegate || delegate != m_pHolder || !delegate->canDetachWithIME())
        return false;
    m_pHolder = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void CCIMERouter::dispatchInsertText(const char* text, int length) {
    if (m_pHolder && text && length > 0)
        m_pHolder->insertText(text, length);
}

void CCIMERouter::dispatchDeleteBackward() {
    if (m_pHolder)
        m_pHolder->deleteBackward();
}

template <class F> void CCIMERouter::dispatchToAll(F call) {
    // A receiver may register or unregister fields while it is told: go over a
    // snapshot and skip those gone in the meantime.
    std::vector<CCIMEDelegate*> snapshot(m_delegates.begin(), m_delegates.end());
    // Membership is tested by address without touching the object, so a delegate destroyed during
    // an earlier call is skipped. One registered meanwhile hears from the next dispatch on.
    for (CCIMEDelegate* delegate : snapshot)
        if (isListed(delegate))
            call(delegate);
}

void CCIMERouter::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&](CCIMEDelegate* d) { d->keyboardWillShow(info); });
}

void CCIMERouter::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&](CCIMEDelegate* d) { d->keyboardDidShow(info); });
}

void CCIMERouter::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&](CCIMEDelegate* d) { d->keyboardWillHide(info); });
}

void CCIMERouter::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&](CCIMEDelegate* d) { d->keyboardDidHide(info); });
}
