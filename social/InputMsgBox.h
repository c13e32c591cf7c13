#pragma once
// InputMsgBox: the message board's input row: one text field in the input
// box, with a blinking cursor while the keyboard is open. A tap on the box
// opens the keyboard; Return sends what was typed to the board's owner
// (notes/addNotes) behind the waiting indicator, empties the field and closes
// the keyboard (on an empty field it only closes the keyboard). The added
// note goes to the delegate.
//
// Width rule (getDisplayWidth: letters and digits 1, anything else 2): text
// of width 70 or more takes nothing but Return; below that an insertion is
// taken whole, so the last one may carry the text past 70, but never past 80
// (a keyboard that inserts a long run at once is refused), so a note is
// bounded before it is sent. The text is shown as plain text.
//
// Touches: while on screen the row takes touches on its input box at
// priority 100, swallowing them.
//
// Ownership: a row of its page; it retains its text field and cursor (both
// children of the input box). The delegate is not retained. A request still
// running when the row goes is taken back from the session, and its wait under
// the waiting indicator ends with it. Main thread only.
#include <string>

#include "common/pages/NavigatorItem.h"
#include "engine/textinput/CCTextFieldTTF.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "game/social/OwnedRequest.h"

class CCLayerColor;
class CurlHttp;

class InputMsgBoxDelegate {
public:
    virtual ~InputMsgBoxDelegate() = default;
    // A note was added on the server (the reply's note record).
    virtual void onNoteAdded(const JSONNode& note) = 0;
};

class InputMsgBox : public NavigatorItem, public CCTextFieldDelegate, public CurlHttpDelegate {
public:
    static constexpr int kTouchPriority = 100;
    // Text this wide takes no more characters.
    static constexpr int kFullWidth = 70;
    // No insertion makes the text wider than this.
    static constexpr int kMaxWidth = 80;

    ~InputMsgBox() override;
    // An autoreleased row with its input box, field and cursor; initWithPage
    // sizes and places it. Null when the input box cannot be made.
    static InputMsgBox* create();
    // The row "public_input_bg.png" on the page, the input box centred in it.
    bool initWithPage(NavigatorView* page);

    // "" for the player's own board; becomes "touid" otherwise.
    void setBoardOwner(const std::string& uid) { m_boardOwner = uid; }
    const std::string& getBoardOwner() const { return m_boardOwner; }
    void setDelegate(InputMsgBoxDelegate* delegate) { m_delegate = delegate; }

    CCTextFieldTTF* getTextField() const { return m_textField; }
    CCLayerColor* getCursor() const { return m_cursor; }
    bool isEditing() const { return m_editing; }
    bool isSending() const { return m_pending.isRunning(); }

    // Editing on, the keyboard opened, the cursor shown.
    void beginEditing();
    void updateCursor();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override {}
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override {}

    bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) override;
    bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) override;
    void onTextChanged(CCTextFieldTTF* sender) override;

    void onReply(int tag, JSONNode& root) override;

    // Whether text may take the insertion under the width rule.
    static bool acceptsInsertion(const std::string& text, const std::string& inserted);
    // A SocialCom "notes/addNotes" {"data": {"title": "", "body": body},
    // "touid": owner (left out when owner is "")}, handed to the session.
    static CurlHttp* sendAddNote(const std::string& body, const std::string& owner,
                                 CurlHttpDelegate* delegate);

private:
    InputMsgBox() = default;
    bool build();
    void startBlink();

    std::string m_boardOwner;
    InputMsgBoxDelegate* m_delegate = nullptr;
    CCNode* m_inputBox = nullptr;          // a child of the row
    CCTextFieldTTF* m_textField = nullptr; // retained
    CCLayerColor* m_cursor = nullptr;      // retained
    bool m_editing = false;
    OwnedRequest m_pending; // the note on its way
};
