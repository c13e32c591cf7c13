#pragma once
// The game's one-line text input: the engine's CCTextFieldTTF in a box with an
// optional background picture, a blinking cursor, clipping to the box, text
// that slides left once it grows wider than the box (the end of the text stays
// in view), tap-to-edit and a call-back when the player presses return.
//
// Editing runs from a touch inside the box to a return, a touch outside or
// leaving the screen; the keyboard is attached exactly while editing, except
// that leaving the screen closes the keyboard and keeps the flag. Return never
// inserts a newline. A field made with a maximum length of 0 or more takes at
// most that many characters (UTF-8 code points), whichever way the text
// arrives: of a longer insertion only the head that fits goes in. Positions
// are design units unless said otherwise.
//
// Ownership: the field retains its text field and background; the return
// target is not retained. Clipping nests (ScissorClip). Main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/textinput/CCTextFieldTTF.h"
#include "engine/touch/CCKeypadDelegate.h"
#include "engine/touch/CCTouchDelegate.h"

class CCLayerColor;
class CCSprite;

class HLTextField : public CCNode,
                    public CCKeypadDelegate,
                    public CCTouchDelegate,
                    public CCTextFieldDelegate {
public:
    ~HLTextField() override;

    // A field of rect's size at rect's origin (design units), "Helvetica" 24,
    // showing placeholder (null: "input"), taking at most maxLength characters
    // (negative: no limit). Autoreleased.
    static HLTextField* create(const CCRect& rect, int maxLength, const char* placeholder = nullptr);
    // A field as large as the picture file; null (logged) when it cannot be loaded.
    static HLTextField* createWithBackground(const char* file, int maxLength,
                                             const char* placeholder = nullptr);
    // The note input box of the home page.
    static HLTextField* createNoteInput(int maxLength, const char* placeholder = nullptr);

    // Building steps.
    void setBackground(CCSprite* sprite);
    void setTextField(CCTextFieldTTF* field);
    void initCursor();
    void updateCursor();

    // Opens (true) or closes the keyboard; nothing when unchanged.
    void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    // Black typed text (style 3) instead of white, from the next change.
    void setDarkText(bool on);
    // On (the default): a text wider than the box keeps its end in view and
    // the box cuts its head. Off: the text stays at the box's start and the
    // box cuts its tail. From the next change.
    void setHeadTruncation(bool on) { m_headTruncation = on; }
    bool isHeadTruncation() const { return m_headTruncation; }

    CCTextFieldTTF* getTextField() { return m_textField; }
    CCSprite* getBackground() { return m_background; }
    CCLayerColor* getCursor() { return m_cursor; }
    int getMaxLength() const { return m_maxLength; }

    // The owner's return call-back: target->selector(field).
    CCObject* returnTarget = nullptr;
    SEL_CallFuncO returnSelector = nullptr;

    virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) override;
    void keyBackClicked() override {}
    virtual void setReturnKeyType(int type);
    bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) override;
    void onTextChanged(CCTextFieldTTF* sender) override;
    void onEnter() override;
    void onExit() override;
    void visit() override;

private:
    HLTextField();
    // The invisible layer that covers the box (colour given, opacity 0).
    void addCoverLayer(const ccColor3B& color);
    // Steps shared by the factories once the box is sized: the text field,
    // its delegate and the cursor.
    bool finishWithPlaceholder(const char* placeholder);

    int m_maxLength = -1;
    bool m_editing = false;
    bool m_headTruncation = true;
    CCTextFieldTTF* m_textField = nullptr;
    CCSprite* m_background = nullptr;
    CCLayerColor* m_cursor = nullptr;
};
