#pragma once
// The view's keyboard side: the receiver of typed text. Each backend's view owns
// one and feeds it the platform's text events (the window's text input, or text
// a headless test injects); it hands text and deletions to the input-method
// router and opens or closes the platform's text input when a text field asks
// for the keyboard.
//
// Text being composed (an input method's preedit, e.g. pinyin before the
// Chinese characters are chosen) is kept as marked text; it is not the field's
// until the input method commits it.
//
// Owned by its view. Main thread only.
#include <functional>
#include <string>

#include "engine/support/CCGeometry.h"

class CCTextInputReceiver {
public:
    // Told true when the platform should start delivering text, false to stop.
    using KeyboardSwitch = std::function<void(bool active)>;
    void setKeyboardSwitch(KeyboardSwitch keyboardSwitch) { m_keyboardSwitch = std::move(keyboardSwitch); }

    // ---- keyboard state (the GL view bridge's setIMEKeyboardState) ----
    // Drops marked text; true when the view takes input and nothing of the
    // platform lies over it.
    bool canBecomeFirstResponder();
    // Opens the keyboard when allowed; true when it is open afterwards.
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const { return m_bFirstResponder; }
    // open: becomeFirstResponder, else resignFirstResponder.
    void setIMEKeyboardState(bool open);

    // Whether the view takes the player's input at all (on at first).
    void setUserInteractionEnabled(bool enabled) { m_bUserInteraction = enabled; }
    // Platform views placed over the game view (a guide arrow, a web page):
    // while any lies there the keyboard does not open.
    void addOverlay() { ++m_nOverlays; }
    void removeOverlay() {
        if (m_nOverlays > 0)
            --m_nOverlays;
    }
    int getOverlayCount() const { return m_nOverlays; }

    // Stored; pushed to the keyboard by reopening it when it is open.
    void setReturnKeyType(int type);
    // Stored, and the keyboard opens (again) so that it takes the new type.
    void setKeyboardType(int type);
    int returnKeyType() const { return m_nReturnKeyType; }
    int keyboardType() const { return m_nKeyboardType; }

    // ---- keys of a hardware keyboard, as both backends deliver them ----
    // All are ignored while the keyboard is closed.
    // Text the input method committed (a typed letter, chosen characters).
    void keyText(const std::string& text);
    // The input method's text being composed (empty: composition over).
    void keyComposition(const std::string& text);
    // Deletes backward, unless a composition is going on (the input method
    // edits it then).
    void keyBackspace();
    // Types a newline, which ends a text field's input; unless composing.
    void keyEnter();

    // ---- text as the keyboard's receiver takes it ----
    // Drops marked text; the UTF-8 text goes to the router's holder.
    void insertText(const std::string& text);
    // Drops marked text; the router's holder deletes one character.
    void deleteBackward();
    // Text being composed (empty: none).
    void setMarkedText(const std::string& text) { m_sMarkedText = text; }
    // Commits the text being composed as typed text.
    void unmarkText();
    const std::string& markedText() const { return m_sMarkedText; }
    bool hasMarkedText() const { return !m_sMarkedText.empty(); }
    // Always false: the view holds no text of its own.
    bool hasText() const { return false; }
    // Where the input method's caret is; zero while no keyboard covers the view.
    const CCRect& caretRect() const { return m_caretRect; }

private:
    KeyboardSwitch m_keyboardSwitch;
    bool m_bFirstResponder = false;
    bool m_bUserInteraction = true;
    int m_nOverlays = 0;
    int m_nReturnKeyType = 0;
    int m_nKeyboardType = 0;
    std::string m_sMarkedText;
    CCRect m_caretRect;
};
