#pragma once
// FLItemWithInput: the input row of the friend search: the row's picture
// "public_input_bg.png" with a text field at its centre (the note input box,
// the text kept at its start, the keyboard's search return key). Pressing
// return closes the keyboard and hands the field's text to the target.
//
// Ownership: the field is a child of the row; the target is not retained.
// Main thread only.
#include <string>

#include "common/pages/NavigatorItem.h"

class HLTextField;

class FLItemWithInput : public NavigatorItem {
public:
    using SubmitAction = void (CCObject::*)(const std::string& text);

    // The row on page, autoreleased; null when its art is missing.
    static FLItemWithInput* create(NavigatorView* page);

    // Who is told the text at return; not retained.
    void setTarget(CCObject* target, SubmitAction action);
    void setPlaceHolder(const char* text);
    void setKeyboardType(int type);
    void setText(const char* text);
    std::string getText() const;
    HLTextField* getTextField() const { return m_textField; }

    // The field's return call-back.
    void onReturn(CCObject* field);

private:
    FLItemWithInput() = default;
    bool build(NavigatorView* page);

    CCObject* m_target = nullptr;
    SubmitAction m_action = nullptr;
    HLTextField* m_textField = nullptr;
};
