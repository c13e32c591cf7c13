/*
 * Tracks whether the keyboard is open and passes typed text on to the input-method router. The key
 * methods act only while the keyboard is open, then go through the insert, delete and mark
 * methods, which do not check that themselves. Opening and closing report to the platform through
 * the keyboard switch, once for each real change.
 */
#include "engine/platform/CCTextInputReceiver.h"

#include "engine/textinput/CCIMERouter.h"

bool CCTextInputReceiver::canBecomeFirstResponder() {
    // Asking has a side effect: a composition is dropped even when the answer is no.
    m_sMarkedText.clear();
    return m_bUserInteraction && m_nOverlays == 0;
}

bool CCTextInputReceiver::becomeFirstResponder() {
    if (m_bFirstResponder)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Set before the switch is called, so a call back into this method from there returns at once.
    m_bFirstResponder = true;
    if (m_keyboardSwitch)
        m_keyboardSwitch(true);
    return true;
}

void CCTextInputReceiver::resignFirstResponder() {
    if (!m_bFirstResponder)
        return;
    m_bFirstResponder = false;
    if (m_keyboardSwitch)
        m_keyboardSwitch(false);
}

void CCTextInputReceiver::setIMEKeyboardState(bool open) {
    if (open)
        becomeFirstResponder();
    else
        resignFirstResponder();
}

void CCTextInputReceiver::setReturnKeyType(int type) {
    m_nReturnKeyType = type;
    if (m_bFirstResponder) {
        resignFirstResponder();
        becomeFirstResponder();
    }
}

// Opens the keyboard even if it was closed, unlike setReturnKeyType(), provided that input is
// enabled and no overlay lies on top.
void CCTextInputReceiver::setKeyboardType(int type) {
    resignFirstResponder();
    m_nKeyboardType = type;
    becomeFirstResponder();
}

void CCTextInputReceiver::insertText(const std::string& text) {
    m_sMarkedText.clear();
    CCIMERouter::sharedRouter()->dispatchInsertText(text.data(), static_cast<int>(text.size()));
}

void CCTextInputReceiver::deleteBackward() {
    m_sMarkedText.clear();
    CCIMERouter::sharedRouter()->dispatchDeleteBackward();
}

void CCTextInputReceiver::unmarkText() {
    if (m_sMarkedText.empty())
        return;
    std::string text;
    // Empties the marked text before the dispatch, so whatever the router calls already sees the
    // composition as over.
    text.swap(m_sMarkedText);
    CCIMERouter::sharedRouter()->dispatchInsertText(text.data(), static_cast<int>(text.size()));
}

void CCTextInputReceiver::keyText(const std::string& text) {
    if (m_bFirstResponder)
        insertText(text);
}

void CCTextInputReceiver::keyComposition(const std::string& text) {
    if (m_bFirstResponder)
        setMarkedText(text);
}

void CCTextInputReceiver::keyBackspace() {
    if (m_bFirstResponder && !hasMarkedText())
        deleteBackward();
}

void CCTextInputReceiver::keyEnter() {
    if (m_bFirstResponder && !hasMarkedText())
        insertText("\n");
}
