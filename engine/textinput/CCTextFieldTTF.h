#pragma once
// The engine's one-line text input: a label that takes the keyboard's text. While
// its text is empty it shows a placeholder in grey. An optional delegate is asked
// before each attach, detach, insertion, deletion and draw, and told when the
// text changed.
//
// The field, the input-method router and the keyboard always agree: the field
// counts as attached exactly while the router has it as the keyboard's holder,
// the keyboard opens only when the router gave it the keyboard, and it closes
// when the field gives it back (or is destroyed holding it).
//
// Typing a newline ends the input: the text before it is inserted, the rest of
// that insertion is dropped, and the field detaches unless the delegate refuses
// the "\n".
//
// Ownership: a reference-counted node (autoreleased from the factory); the
// delegate is not owned. Main thread only.
#include <string>

#include "engine/labels/CCLabelTTF.h"
#include "engine/textinput/CCIMEDelegate.h"

class CCTextFieldTTF;

// What the game says about a field's input. Each answer of true refuses.
class CCTextFieldDelegate {
public:
    virtual ~CCTextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(CCTextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) { return false; }
    // text: length bytes of UTF-8 (not terminated).
    virtual bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) { return false; }
    // The bytes of the one character about to be deleted.
    virtual bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* deleted, int length) {
        return false;
    }
    // True: the delegate drew the field itself.
    virtual bool onDraw(CCTextFieldTTF* sender) { return false; }
    // After typing or deleting changed (or tried to change) the text.
    virtual void onTextChanged(CCTextFieldTTF* sender) {}
};

class CCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate {
public:
    // An empty field in that font and size (points) showing the placeholder
    // (may be null). Autoreleased; null when the label cannot be made.
    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                    float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    ~CCTextFieldTTF() override;

    // The input text becomes text (empty for null); the label shows it, or the
    // placeholder while it is empty, in the given style.
    void setString(const char* text, int style = 0) override;
    // The input text (never the placeholder).
    const char* getString() override { return m_sInputText.c_str(); }
    void draw() override;

    // Takes the keyboard when the router and the delegate allow it, and only
    // then opens it; true when the field holds it.
    bool attachWithIME() override;
    // Gives the keyboard back when the delegate allows it and closes it; true
    // when the field no longer holds it. A refused detach leaves the field
    // attached and the keyboard open.
    bool detachWithIME() override;
    bool isAttachedWithIME() const { return m_bAttached; }

    // Platform keyboard settings, passed to the view while the field holds the
    // keyboard (and at each attach).
    void setReturnKeyType(int type);
    int getReturnKeyType() const { return m_nReturnKeyType; }
    void setKeyboardType(int type);
    int getKeyboardType() const { return m_nKeyboardType; }

    void setDelegate(CCTextFieldDelegate* delegate) { m_pDelegate = delegate; }
    CCTextFieldDelegate* getDelegate() const { return m_pDelegate; }
    // UTF-8 characters of the input text.
    int getCharCount() const { return m_nCharCount; }
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return m_sPlaceHolder.c_str(); }
    // The placeholder's colour (grey at first), used while the input is empty.
    void setColorSpaceHolder(const ccColor3B& color) { m_ColorSpaceHolder = color; }
    const ccColor3B& getColorSpaceHolder() const { return m_ColorSpaceHolder; }

    // ---- the router's side ----
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // The field lost the keyboard (given back, or taken by another field).
    void didDetachWithIME() override;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_sInputText.c_str(); }

    // Typed text in black (label style 3) instead of white.
    bool m_bDarkText = false;

private:
    int inputStyle() const { return m_bDarkText ? 3 : 0; }
    void markDetached();

    CCTextFieldDelegate* m_pDelegate = nullptr;
    int m_nCharCount = 0;
    int m_nReturnKeyType = 0;
    int m_nKeyboardType = 0;
    std::string m_sInputText;
    std::string m_sPlaceHolder;
    ccColor3B m_ColorSpaceHolder = {127, 127, 127};
    bool m_bAttached = false;
};
