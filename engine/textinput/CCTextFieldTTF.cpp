#include "engine/textinput/CCTextFieldTTF.h"

#include "engine/platform/CCGLViewBridge.h"
#include "engine/support/Utf8Text.h"
#include "engine/textinput/CCIMERouter.h"

namespace {
// UTF-8 continuation bytes (10xxxxxx) carry no character of their own.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// A UTF-8 character has at most three continuation bytes after its lead.
constexpr size_t kMaxContinuationBytes = 3;

CCGLViewBridge* bridge() {
    return CCGLViewBridge::sharedOpenGLView();
}
} // namespace

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                         float fontSize) {
    CCTextFieldTTF* field = new CCTextFieldTTF();
    if (!field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
    if (!CCLabelTTF::initWithString("", fontName, fontSize, 0))
        return false;
    if (placeholder)
        setPlaceHolder(placeholder);
    return true;
}

CCTextFieldTTF::~CCTextFieldTTF() {
    // The router forgets the field (its base's destructor); the keyboard it
    // opened must not stay open for nobody.
    if (m_bAttached && CCIMERouter::sharedRouter()->getKeyboardHolder() == this)
        bridge()->setIMEKeyboardState(false);
}

// ---- label ----

void CCTextFieldTTF::setString(const char* text, int style) {
    m_sInputText = text ? text : "";
    CCLabelTTF::setString(m_sInputText.empty() ? m_sPlaceHolder.c_str() : m_sInputText.c_str(), style);
    m_nCharCount = static_cast<int>(utf8CharacterCount(m_sInputText));
}

void CCTextFieldTTF::setPlaceHolder(const char* text) {
    m_sPlaceHolder = text ? text : "";
    if (m_sInputText.empty())
        CCLabelTTF::setString(m_sPlaceHolder.c_str(), 0);
}

void CCTextFieldTTF::draw() {
    if (m_pDelegate && m_pDelegate->onDraw(this))
        return;
    if (!m_sInputText.empty()) {
        CCLabelTTF::draw();
        return;
    }
    // The placeholder shows in its own colour whatever the label's colour is.
    ccColor3B color = getColor();
    setColor(m_ColorSpaceHolder);
    CCLabelTTF::draw();
    setColor(color);
}

// ---- keyboard ----

bool CCTextFieldTTF::attachWithIME() {
    bool attached = CCIMEDelegate::attachWithIME();
    if (!attached)
        return false; // refused: the keyboard is not opened for text that would go nowhere
    if (!m_bAttached) {
        m_bAttached = true;
        bridge()->setKeyboardType(m_nKeyboardType);
        bridge()->setReturnKeyType(m_nReturnKeyType);
        if (m_sInputText.empty())
            setString("", 0);
    }
    bridge()->setIMEKeyboardState(true);
    return true;
}

bool CCTextFieldTTF::detachWithIME() {
    if (!m_bAttached)
        return true;
    if (!CCIMEDelegate::detachWithIME())
        return false; // refused: still the holder, the keyboard stays open
    bridge()->setIMEKeyboardState(false);
    markDetached();
    return true;
}

void CCTextFieldTTF::didDetachWithIME() {
    markDetached();
}

void CCTextFieldTTF::markDetached() {
    if (!m_bAttached)
        return;
    m_bAttached = false;
    if (m_sInputText.empty())
        setString("", 0);
}

void CCTextFieldTTF::setReturnKeyType(int type) {
    m_nReturnKeyType = type;
    if (m_bAttached)
        bridge()->setReturnKeyType(type);
}

void CCTextFieldTTF::setKeyboardType(int type) {
    m_nKeyboardType = type;
    if (m_bAttached)
        bridge()->setKeyboardType(type);
}

// ---- the router's side ----

bool CCTextFieldTTF::canAttachWithIME() {
    return !m_pDelegate || !m_pDelegate->onTextFieldAttachWithIME(this);
}

bool CCTextFieldTTF::canDetachWithIME() {
    return !m_pDelegate || !m_pDelegate->onTextFieldDetachWithIME(this);
}

void CCTextFieldTTF::insertText(const char* text, int length) {
    std::string inserted =
        text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
    size_t newline = inserted.find('\n');
    bool endsInput = newline != std::string::npos;
    if (endsInput)
        inserted.resize(newline);

    if (!inserted.empty()) {
        if (m_pDelegate &&
            m_pDelegate->onTextFieldInsertText(this, inserted.data(), static_cast<int>(inserted.size())))
            return;
        setString((m_sInputText + inserted).c_str(), inputStyle());
    }
    if (m_pDelegate)
        m_pDelegate->onTextChanged(this);
    if (endsInput && !(m_pDelegate && m_pDelegate->onTextFieldInsertText(this, "\n", 1)))
        detachWithIME();
}

void CCTextFieldTTF::deleteBackward() {
    if (m_sInputText.empty())
        return;
    // Back from the last byte over its continuation bytes to the lead byte, but
    // never before the start of the text nor further than one character can
    // reach, whatever broken bytes the text holds.
    size_t start = m_sInputText.size() - 1;
    size_t stepped = 0;
    while (start > 0 && stepped < kMaxContinuationBytes &&
           isContinuation(static_cast<unsigned char>(m_sInputText[start]))) {
        --start;
        ++stepped;
    }
    size_t count = m_sInputText.size() - start;
    if (m_pDelegate &&
        m_pDelegate->onTextFieldDeleteBackward(this, m_sInputText.data() + start, static_cast<int>(count)))
        return;

    if (start > 0) {
        setString(m_sInputText.substr(0, start).c_str(), inputStyle());
    } else {
        // The last character went: the label is cleared itself, so the
        // placeholder stays hidden until the next attach, detach or setString.
        m_sInputText.clear();
        m_nCharCount = 0;
        CCLabelTTF::setString("", 0);
    }
    if (m_pDelegate)
        m_pDelegate->onTextChanged(this);
}
