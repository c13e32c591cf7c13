/*
 * Runs the message board's input row, from tap to sent note. create makes the box, field and
 * cursor, and initWithPage must follow to place them. A finished tap attaches the keyboard; each
 * insertion then passes through onTextFieldInsertText, which refuses it, lets it in or, on a
 * newline, sends the text. onTextChanged keeps the text's end and the cursor in view. m_pending
 * allows one note at a time, and onReply frees it before handing the new note to the delegate.
 */
#include "social/InputMsgBox.h"

#include <climits>

#include "common/popups/CPAlert.h"
#include "common/widgets/TrimSprite.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/support/CCLog.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {
// The return key that reads "Send".
constexpr int kReturnKeySend = 7;
// Lets startBlink find the running blink and stop it, so two never fade the cursor at once.
constexpr int kCursorBlinkTag = 1;
} // namespace

// The delegate is cleared before the keyboard is detached, so the detach does not call back into a
// row being destroyed. Both members may be null when build stopped early.
InputMsgBox::~InputMsgBox() {
    if (m_cursor) {
        m_cursor->stopAllActions();
        m_cursor->release();
    }
    if (m_textField) {
        m_textField->setDelegate(nullptr);
        m_textField->detachWithIME();
        m_textField->release();
    }
}

InputMsgBox* InputMsgBox::create() {
    auto* row = new InputMsgBox();
    // Autoreleased before build, so a row whose build fails is freed by the pool and needs no
    // delete here.
    row->autorelease();
    return row->build() ? row : nullptr;
}

bool InputMsgBox::build() {
    TrimSprite* box = TrimSprite::spriteWithFile(getResourcePath("mainpage_note_input_box.png").c_str());
    if (!box) {
        CCLOGERROR("message board: no input box");
        return false;
    }
    const float scale = CC_CONTENT_SCALE_FACTOR();
    m_textField = CCTextFieldTTF::textFieldWithPlaceHolder(getLocalizedString("请输入70个字符以内").c_str(),
                                                           "Helvetica", 24 / scale);
    if (!m_textField)
        return false;
    m_textField->retain();
    m_textField->setDelegate(this);
    m_textField->m_bDarkText = true; // the input box is light
    m_textField->setReturnKeyType(kReturnKeySend);
    // The height is in pixels, while the layer takes points, hence the division. With a scale of 2
    // and a field 30 pixels high, the cursor is 1 by 18 points, or 2 by 36 pixels.
    const float fieldHeight = m_textField->getContentSizeInPixels().height;
    // Dark like the typed text: a white cursor would vanish in the light box.
    m_cursor =
        CCLayerColor::layerWithColorWidthHeight(ccc4(40, 40, 40, 255), 2 / scale, fieldHeight * 1.2f / scale);
    m_cursor->retain();
    // A layer ignores its anchor point when placed unless this is on; without it the cursor would
    // stand with its corner, not its centre, at the given position.
    m_cursor->setIsRelativeAnchorPoint(true);
    m_cursor->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_cursor->setIsVisible(false);
    startBlink();
    addChild(box);
    box->addChild(m_textField);
    box->addChild(m_cursor);
    m_inputBox = box;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    return true;
}

// Needs a row that create returned: the box and field are used here without a null check.
bool InputMsgBox::initWithPage(NavigatorView* page) {
    // The row's picture comes from the file; the input box stays its child.
    if (!NavigatorItem::initWithFile(page, getResourcePath("public_input_bg.png").c_str()))
        return false;
    const CCSize size = getContentSizeInPixels();
    const CCSize box = m_inputBox->getContentSizeInPixels();
    m_inputBox->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_inputBox->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    m_textField->setAnchorPoint(CCPoint(0, 0.5f));
    m_textField->setPositionInPixels(CCPoint(10, box.height / 2));
    updateCursor();
    return true;
}

void InputMsgBox::onEnter() {
    NavigatorItem::onEnter();
    // Registered from onEnter to onExit, so a row that is off screen claims no touches.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void InputMsgBox::onExit() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    NavigatorItem::onExit();
}

// Returning true claims the touch. The dispatcher knows nothing of hidden parents, so the whole
// chain up to the root is checked here.
bool InputMsgBox::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!m_textField || !m_inputBox)
        return false;
    for (CCNode* node = this; node; node = node->getParent())
        if (!node->getIsVisible())
            return false; // a page under another one, or hidden
    if (getOpacity() < 255)
        return false; // still sliding in
    const CCPoint local = m_inputBox->convertTouchToNodeSpace(touch);
    // Both the touch and this size are in points; the pixel size would make the tap area wrong
    // wherever the scale is not 1.
    const CCSize box = m_inputBox->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= box.width && local.y <= box.height;
}

// The lift position is not checked: a touch that began in the box opens the keyboard even if the
// finger slid off it.
void InputMsgBox::ccTouchEnded(CCTouch*, CCEvent*) {
    beginEditing();
    updateCursor();
}

void InputMsgBox::beginEditing() {
    // If the keyboard does not attach, the row stays out of editing and the cursor stays hidden.
    if (!m_textField->attachWithIME())
        return;
    m_editing = true;
    m_cursor->setIsVisible(true);
    startBlink(); // the blink starts over with each editing
}

// Stopping a fade midway leaves the cursor half transparent, so the opacity is reset before the
// new cycle of 0.3 s in and 0.3 s out.
void InputMsgBox::startBlink() {
    m_cursor->stopActionByTag(kCursorBlinkTag);
    m_cursor->setOpacity(255);
    auto* blink = CCRepeatForever::actionWithAction(
        CCSequence::actionOneTwo(CCFadeIn::actionWithDuration(0.3f), CCFadeOut::actionWithDuration(0.3f)));
    blink->setTag(kCursorBlinkTag);
    m_cursor->runAction(blink);
}

void InputMsgBox::updateCursor() {
    if (!m_textField || !m_cursor)
        return;
    const CCPoint at = m_textField->getPositionInPixels();
    const float width = m_textField->getContentSizeInPixels().width;
    // An empty field is as wide as its placeholder, so the cursor goes to the left margin instead,
    // at 10 + 2 = 12. Otherwise the anchor decides: text 100 wide anchored left at 10 ends at 110,
    // cursor at 112; anchored right, it ends at the field's own x.
    const float right = std::string(m_textField->getString()).empty()
                            ? 10
                            : at.x + width * (1 - m_textField->getAnchorPoint().x);
    m_cursor->setPositionInPixels(CCPoint(right + 2, at.y));
}

void InputMsgBox::onTextChanged(CCTextFieldTTF*) {
    const CCSize box = m_inputBox->getContentSizeInPixels();
    // Text wider than the box keeps its end in sight.
    if (m_textField->getContentSizeInPixels().width > box.width - 20 &&
        !std::string(m_textField->getString()).empty()) {
        m_textField->setAnchorPoint(CCPoint(1, 0.5f));
        m_textField->setPositionInPixels(CCPoint(box.width - 10, box.height / 2));
    } else {
        m_textField->setAnchorPoint(CCPoint(0, 0.5f));
        m_textField->setPositionInPixels(CCPoint(10, box.height / 2));
    }
    updateCursor();
}

bool InputMsgBox::onTextFieldDetachWithIME(CCTextFieldTTF*) {
    m_cursor->setIsVisible(false);
    m_editing = false;
    // False lets the field detach; true would keep the keyboard open.
    return false;
}

// Both limits must hold. At width 69 an insertion of 11 is taken, making 80, and one of 12 is
// refused; at 70 even a single letter is refused. A leading newline passes at any width, so a full
// field can still be sent.
bool InputMsgBox::acceptsInsertion(const std::string& text, const std::string& inserted) {
    if (!inserted.empty() && inserted[0] == '\n')
        return true;
    const int width = getDisplayWidth(text);
    return width < kFullWidth && width + getDisplayWidth(inserted) <= kMaxWidth;
}

// The result is reversed from acceptsInsertion: true tells the field to drop the text. While an
// earlier note is still on its way, Return closes the keyboard but keeps what was typed.
bool InputMsgBox::onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) {
    const std::string inserted(text, length > 0 ? static_cast<size_t>(length) : 0);
    const std::string current = sender->getString();
    if (!inserted.empty() && inserted[0] == '\n') {
        if (!current.empty() && !m_pending.isRunning()) {
            m_pending.start([&] { return sendAddNote(current, m_boardOwner, this); });
            sender->setString("");
            // Long text had the field anchored right; this puts the emptied field and its cursor
            // back at the left margin.
            onTextChanged(sender);
        }
        m_editing = false;
        return false; // the newline closes the keyboard
    }
    return !acceptsInsertion(current, inserted);
}

CurlHttp* InputMsgBox::sendAddNote(const std::string& body, const std::string& owner,
                                   CurlHttpDelegate* delegate) {
    auto* request = new SocialCom();
    request->act = "notes/addNotes";
    JSONNode note = JSONNode::object();
    note.push_back("title", JSONNode(std::string()));
    note.push_back("body", JSONNode(body));
    JSONNode params = JSONNode::object();
    params.push_back("data", note);
    if (!owner.empty())
        params.push_back("touid", JSONNode(owner));
    request->setParams(params);
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}

void InputMsgBox::onReply(int, JSONNode& root) {
    // Comes before every early return, since a request still marked as running would stop the next
    // Return from sending.
    m_pending.ended();
    if (showReplyFailure(root))
        return;
    const JSONNode data = root.find("retData");
    const JSONNode status = data.find("status");
    const JSONNode note = data.find("notesData");
    // A missing status counts as 0, so a reply with just a note object succeeds, while status 0
    // without one still raises the alert.
    const long long code =
        status.exists() ? replyInt(status, "notes/addNotes status", 0, INT_MIN, INT_MAX) : 0;
    if (code != 0 || !note.isObject()) {
        CCLOGDEBUG("notes/addNotes: status %lld, no note added", code);
        showAlert(getLocalizedString("留言失败，请稍后再试。"));
        return;
    }
    if (m_delegate)
        m_delegate->onNoteAdded(note);
}
