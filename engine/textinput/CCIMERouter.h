#pragma once
// The input-method router: the list of registered text receivers (newest first)
// and the one that holds the keyboard. The view's keyboard side hands it typed
// text and deletions, which go to the holder only, and keyboard movements, which
// go to everybody.
//
// Delegates are not owned: they register and unregister themselves. One router
// for the process, made on first use. Main thread only.
#include <list>

#include "engine/textinput/CCIMEDelegate.h"

class CCIMERouter {
public:
    static CCIMERouter* sharedRouter();

    // Null and delegates already listed are ignored; others go first in the list.
    void addDelegate(CCIMEDelegate* delegate);
    // Takes the delegate out (and off the keyboard when it held it).
    void removeDelegate(CCIMEDelegate* delegate);

    // Gives the keyboard to a listed delegate: a holder must agree to let go and
    // the newcomer to take it (the old holder is told it was detached).
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    // Takes the keyboard back from its holder when the holder agrees.
    bool detachDelegateWithIME(CCIMEDelegate* delegate);

    // To the holder, when there is one and the text is not empty.
    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();
    // To every listed delegate, front to back.
    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

    // The holder of the keyboard, or null.
    CCIMEDelegate* getKeyboardHolder() const { return m_pHolder; }
    bool isListed(CCIMEDelegate* delegate) const;

private:
    CCIMERouter() = default;
    template <class F> void dispatchToAll(F call);

    std::list<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pHolder = nullptr;
};
