/*
 * Wraps a text field in a list row and reports what was typed when return is pressed. Building
 * loads the picture first, since the field is centred from the row's size, then registers the row
 * as the field's return target. The setters and the getter pass through to the inner text field
 * and do nothing, or give an empty string, when there is none.
 */
#include "social/FLItemWithInput.h"

#include "common/widgets/panels/HLTextField.h"
#include "net/resources/ResourceUpdate.h"

namespace {
// The keyboard's search return key.
constexpr int kReturnKeySearch = 6;
} // namespace

FLItemWithInput* FLItemWithInput::create(NavigatorView* page) {
    auto* row = new FLItemWithInput();
    // Autoreleased before it is built, so a failed build can just return null and leave the
    // half-made row to the pool.
    row->autorelease();
    if (!row->build(page))
        return nullptr;
    return row;
}

bool FLItemWithInput::build(NavigatorView* page) {
    if (!initWithFile(page, getResourcePath("public_input_bg.png").c_str()))
        return false;
    setOwnerView(page);
    HLTextField* field = HLTextField::createNoteInput(16);
    if (!field)
        return false;
    const CCSize size = getContentSizeInPixels();
    field->setAnchorPoint(CCPoint(0.5f, 0.5f));
    field->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    addChild(field);
    field->setHeadTruncation(false);
    field->returnTarget = this;
    field->returnSelector = callfuncO_selector(FLItemWithInput::onReturn);
    field->setReturnKeyType(kReturnKeySearch);
    m_textField = field;
    return true;
}

void FLItemWithInput::setTarget(CCObject* target, SubmitAction action) {
    m_target = target;
    m_action = action;
}

void FLItemWithInput::setPlaceHolder(const char* text) {
    if (m_textField && m_textField->getTextField())
        m_textField->getTextField()->setPlaceHolder(text);
}

void FLItemWithInput::setKeyboardType(int type) {
    if (m_textField && m_textField->getTextField())
        m_textField->getTextField()->setKeyboardType(type);
}

void FLItemWithInput::setText(const char* text) {
    if (m_textField && m_textField->getTextField())
        m_textField->getTextField()->setString(text ? text : "");
}

std::string FLItemWithInput::getText() const {
    CCTextFieldTTF* field = m_textField ? m_textField->getTextField() : nullptr;
    const char* text = field ? field->getString() : nullptr;
    return text ? text : "";
}

// Editing ends before the target is told. The text handed over is a copy, so the target may clear
// or refill the field while it handles it.
void FLItemWithInput::onReturn(CCObject*) {
    if (m_textField)
        m_textField->setEditing(false);
    if (m_target && m_action)
        (m_target->*m_action)(getText());
}
