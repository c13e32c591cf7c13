/*
 * A one-line input box built around a CCTextFieldTTF, for which it acts as delegate. A touch
 * inside the box turns editing on, and one outside turns it off; setEditing attaches or detaches
 * the keyboard and shows or hides the cursor. Inserted text passes through onTextFieldInsertText,
 * which handles return and the length limit, and onTextChanged aligns the label and moves the
 * cursor after it. The makers must give the field its size before adding the cover and the text,
 * because both are placed from it.
 */
#include "common/widgets/panels/HLTextField.h"

#include "common/widgets/ScissorClip.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCSet.h"
#include "engine/support/Utf8Text.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/resources/ResourceUpdate.h"

namespace {

bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The first `characters` characters of text, never cut inside one.
std::string leadingCharacters(const std::string& text, int characters) {
    size_t end = 0;
    for (int taken = 0; end < text.size(); ++end) {
        // Only first bytes advance the count, and the one beyond the limit ends the loop. For
        // "aéb" and 2, the bytes of "é" are both passed and the cut falls before "b".
        if (!continuesCharacter(text[end]) && taken++ == characters)
            break;
    }
    return text.substr(0, end);
}

} // namespace

HLTextField::HLTextField() {
    // No reference of its own is taken to the cursor, so the child list keeps it alive and it must
    // remain a child. Its height stays 0 until initCursor measures the text.
    m_cursor = CCLayerColor::layerWithColorWidthHeight(ccColor4B{100, 100, 100, 255}, 2, 0);
    m_cursor->setAnchorPoint(CCPoint(0, 0.5f));
    m_cursor->setIsRelativeAnchorPoint(true);
    addChild(m_cursor, 20);
    // Blinks in a 0.6-second cycle through opacity alone. Showing and hiding use visibility, so
    // updateCursor need not stop or restart the action.
    m_cursor->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
        CCSequence::actionOneTwo(CCFadeIn::actionWithDuration(0.3f), CCFadeOut::actionWithDuration(0.3f)))));
}

HLTextField::~HLTextField() {
    // The text field may outlive this object if someone else holds it, and must not call back into
    // a deleted delegate.
    if (m_textField)
        m_textField->setDelegate(nullptr);
    CC_SAFE_RELEASE(m_textField);
    CC_SAFE_RELEASE(m_background);
}

HLTextField* HLTextField::create(const CCRect& rect, int maxLength, const char* placeholder) {
    HLTextField* field = new HLTextField();
    field->setContentSizeInPixels(rect.size);
    field->setAnchorPoint(CCPoint(0.48f, 0.5f));
    // rect.origin is where the anchor point (0.48, 0.5) lands, near the middle of the box, not at
    // its corner.
    field->setPositionInPixels(rect.origin);
    field->m_maxLength = maxLength;
    field->addCoverLayer(ccColor3B{0, 0, 0});
    // Already in the autorelease pool when finishWithPlaceholder can fail, so the null return
    // needs no delete.
    field->autorelease();
    if (!field->finishWithPlaceholder(placeholder))
        return nullptr;
    return field;
}

HLTextField* HLTextField::createWithBackground(const char* file, int maxLength, const char* placeholder) {
    CCSprite* background = file ? CCSprite::spriteWithFile(file) : nullptr;
    if (!background) {
        CCLOGWARN("text field: cannot load its box %s", file ? file : "(null)");
        return nullptr;
    }
    HLTextField* field = new HLTextField();
    field->autorelease();
    // Gives the field the picture's size, which the cover and the text need next.
    field->setBackground(background);
    field->m_maxLength = maxLength;
    field->addCoverLayer(ccColor3B{0, 0, 255});
    if (!field->finishWithPlaceholder(placeholder))
        return nullptr;
    return field;
}

HLTextField* HLTextField::createNoteInput(int maxLength, const char* placeholder) {
    return createWithBackground(getResourcePath("mainpage_note_input_box.png").c_str(), maxLength,
                                placeholder);
}

void HLTextField::addCoverLayer(const ccColor3B& color) {
    const CCSize size = getContentSize();
    // Alpha 0 makes the cover invisible whatever colour is passed.
    CCLayerColor* cover = CCLayerColor::layerWithColorWidthHeight(ccColor4B{color.r, color.g, color.b, 0},
                                                                  size.width, size.height);
    cover->setIsRelativeAnchorPoint(true);
    cover->setAnchorPoint(CCPoint(0.5f, 0.5f));
    cover->setPosition(CCPoint(size.width / 2, size.height / 2));
    addChild(cover);
}

bool HLTextField::finishWithPlaceholder(const char* placeholder) {
    CCTextFieldTTF* text = CCTextFieldTTF::textFieldWithPlaceHolder(
        placeholder ? placeholder : "input", "Helvetica", 24 / CC_CONTENT_SCALE_FACTOR());
    if (!text)
        return false;
    setTextField(text);
    // setTextField clears the old field's delegate but sets none on the new one, so another caller
    // of it has to do this step too.
    text->setDelegate(this);
    initCursor();
    return true;
}

void HLTextField::setBackground(CCSprite* sprite) {
    // Retained before the old background goes, so passing the current sprite again does not
    // destroy it. The old one is autoreleased, which leaves it usable until the pool drains.
    CC_SAFE_RETAIN(sprite);
    if (m_background) {
        removeChild(m_background, true);
        m_background->autorelease();
    }
    m_background = sprite;
    if (!sprite)
        return;
    const CCSize size = sprite->getContentSize();
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    sprite->setPosition(CCPoint(size.width / 2, size.height / 2 + 2));
    setContentSize(size);
    addChild(sprite);
}

void HLTextField::setTextField(CCTextFieldTTF* field) {
    CC_SAFE_RETAIN(field);
    if (m_textField) {
        m_textField->setDelegate(nullptr);
        removeChild(m_textField, true);
        m_textField->autorelease();
    }
    m_textField = field;
    if (!field)
        return;
    field->setAnchorPoint(CCPoint(0, 0.45f));
    field->setPosition(CCPoint(10, getContentSize().height / 2));
    addChild(field);
    // Comes after m_textField is set, because setDarkText works on that member.
    setDarkText(true);
    initCursor();
}

void HLTextField::setDarkText(bool on) {
    if (m_textField)
        m_textField->m_bDarkText = on;
}

void HLTextField::setReturnKeyType(int type) {
    if (m_textField)
        m_textField->setReturnKeyType(type);
}

void HLTextField::initCursor() {
    const float height = m_textField ? m_textField->getContentSize().height : 0.f;
    m_cursor->setContentSize(CCSize(2, height));
    m_cursor->setIsVisible(false);
    updateCursor();
}

void HLTextField::updateCursor() {
    if (!m_editing || !m_textField) {
        m_cursor->setIsVisible(false);
        return;
    }
    m_cursor->setIsVisible(true);
    const CCPoint at = m_textField->getPositionInPixels();
    // For an empty string the label's width would be that of the placeholder, so the cursor takes
    // a fixed place near the left edge.
    float x = 12;
    if (*m_textField->getString()) {
        const float width = m_textField->getContentSizeInPixels().width * m_textField->getScaleX();
        // Finds the text's right edge under either alignment, plus a gap of 2: left-anchored at 10
        // with width 100 gives 112, and right-anchored at 280 gives 282.
        x = at.x + width * (1 - m_textField->getAnchorPoint().x) + 2;
    }
    m_cursor->setPositionInPixels(CCPoint(x, at.y));
}

void HLTextField::onTextChanged(CCTextFieldTTF* label) {
    const float w = label->getContentSizeInPixels().width;
    CCNode* parent = label->getParent();
    const float W = parent ? parent->getContentSizeInPixels().width : 640.f;
    const float H = parent ? parent->getContentSizeInPixels().height : 960.f;
    // In a box 300 wide, a text of 200 starts at 10. A text of 295 is anchored by its right end at
    // 280 and so begins at -15, outside the box. With m_headTruncation off the start stays in view
    // instead.
    if (W > w + 10 || !m_headTruncation) {
        label->setAnchorPoint(CCPoint(0, 0.5f));
        label->setPositionInPixels(CCPoint(10, H / 2));
    } else {
        // The end of the text stays in view; the clip cuts its beginning.
        label->setAnchorPoint(CCPoint(1, 0.5f));
        label->setPositionInPixels(CCPoint(W - 20, H / 2));
    }
    updateCursor();
}

bool HLTextField::onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) {
    if (length == 1 && text[0] == '\n') {
        // Editing ends before the target is called, so the callback finds the field already
        // closed. Returning true keeps the newline out of the text.
        setEditing(false);
        if (returnTarget && returnSelector)
            (returnTarget->*returnSelector)(this);
        return true;
    }
    // A negative maximum means no limit. Returning false lets the sender insert the text itself.
    if (m_maxLength < 0 || !sender || length <= 0)
        return false;
    // Typed, committed by an input method or pasted, the text stops at the
    // field's length: of a longer insertion only the head that fits goes in.
    const std::string inserted(text, static_cast<size_t>(length));
    // Counted in characters, not bytes. With a maximum of 10 and 8 present, an insertion of 5
    // leaves room for 2: those two are inserted separately and true rejects the original. If that
    // insertion is offered to this method again, it fits and passes.
    const int room = m_maxLength - sender->getCharCount();
    if (static_cast<int>(utf8CharacterCount(inserted)) <= room)
        return false;
    if (room > 0) {
        const std::string head = leadingCharacters(inserted, room);
        sender->insertText(head.data(), static_cast<int>(head.size()));
    }
    return true;
}

void HLTextField::setEditing(bool on) {
    // Repeated touches inside the box do not attach the keyboard again.
    if (on == m_editing)
        return;
    m_editing = on;
    if (m_textField) {
        if (on)
            m_textField->attachWithIME();
        else
            m_textField->detachWithIME();
    }
    updateCursor();
}

void HLTextField::onEnter() {
    // Registered only between onEnter and onExit, so a field that is off the stage receives no
    // touches.
    CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
    CCNode::onEnter();
}

void HLTextField::onExit() {
    if (m_editing && m_textField)
        m_textField->detachWithIME();
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCNode::onExit();
}

void HLTextField::ccTouchesBegan(CCSet* touches, CCEvent*) {
    auto* touch = touches ? static_cast<CCTouch*>(touches->anyObject()) : nullptr;
    if (!touch)
        return;
    const CCPoint p = convertTouchToNodeSpace(touch);
    const CCSize& size = getContentSize();
    // The point is in the field's own space, so the box runs from 0 to its size wherever the field
    // stands; the edges count as inside.
    const bool inside = p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
    setEditing(inside && m_textField);
}

void HLTextField::visit() {
    if (!getIsVisible())
        return;
    float x0, y0, x1, y1;
    ScissorClip::nodeBox(this, &x0, &y0, &x1, &y1);
    // Held to the end of the method so that text running past the box, as a right-anchored long
    // one does, is cut along with the cursor.
    ScissorClip clip(x0, y0, x1, y1);
    CCNode::visit();
}
