#pragma once
// Something that can take the keyboard's text: a text field. Constructing one
// registers it with the input-method router; destroying it unregisters it (and
// the router forgets it as the keyboard's holder).
#include "engine/support/CCGeometry.h"

// A keyboard's movement: where it was and where it goes, in view points, and
// how long its animation takes (seconds).
struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration = 0.f;
};

class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    // Asks the router for the keyboard; true when this delegate now holds it.
    virtual bool attachWithIME();
    // Gives the keyboard back; true when the router let go of it.
    virtual bool detachWithIME();

    // The router's side (public so that the view and tests can reach them).
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    // UTF-8 bytes typed (length bytes, not terminated).
    virtual void insertText(const char* text, int length) {}
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return ""; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) {}

protected:
    CCIMEDelegate();
};
