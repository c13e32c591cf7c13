#pragma once
// NoteItemBox: one note on a message board: the sender's head card, nickname,
// the note's age (refreshed every minute while on screen), its text, and on
// the player's own board a delete button.
//
// Tapping the head shows the card's overview with the sender's nickname as its
// button, which opens the sender's board (nothing for the player's own notes).
// Delete asks "确定要删除该条留言记录吗？" and sends notes/delMyNotes behind the
// waiting indicator; on success the row leaves the page (the last note leaves
// the own board's placeholder in its place). Both are ignored while the
// board's input row has the keyboard.
//
// A note without a time shows the server's time now; one from the future the
// clock time; one without an author shows no name and cannot be followed.
//
// Ownership: a row of its page; the note JSON is shared with the reply; the
// input row is not retained (the page holds it). A request still running when
// the row goes is taken back from the session, and its wait under the waiting
// indicator ends with it. Main thread only.
#include <string>
#include <vector>

#include "common/pages/NavigatorItem.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "game/social/OwnedRequest.h"

class CCLabelTTF;
class CurlHttp;
class InputMsgBox;

class NoteItemBox : public NavigatorItem, public CurlHttpDelegate {
public:
    static constexpr int kTimeLabelTag = 1011;
    static constexpr float kTimeRefreshSeconds = 60;

    ~NoteItemBox() override;
    // An empty row, autoreleased; initWithNote builds it.
    static NoteItemBox* create();
    // The row of the note on page; the delete button only when deletable.
    // False when its background cannot be loaded.
    bool initWithNote(NavigatorView* page, const JSONNode& note, bool deletable);
    void setInputBox(InputMsgBox* inputBox) { m_inputBox = inputBox; }

    void onHeadTapped(CCObject* picture);
    // The overview's button: the sender's board, pushed.
    void openSenderBoard(void* unused);
    void onDeleteTapped(CCObject* sender);
    void onDeleteConfirmed(CCObject* sender);
    void onReply(int tag, JSONNode& root) override;
    void updateTimeLabel(float dt);

    void onEnter() override;
    void onExit() override;

    // A SocialCom "notes/delMyNotes" {"notesid": ids}, handed to the session.
    static CurlHttp* sendDelMyNotes(const std::vector<std::string>& ids, CurlHttpDelegate* delegate);
    // The row's background frame by the head card's element ("card_attrNo",
    // or "attrNo" of its "cardData").
    static const char* backgroundFrame(int element);

    const JSONNode& getNote() const { return m_note; }
    long long getTime() const { return m_time; }
    bool isDeleting() const { return m_pending.isRunning(); }

private:
    NoteItemBox() = default;
    bool inputBusy() const;

    JSONNode m_note = JSONNode::object();
    InputMsgBox* m_inputBox = nullptr;
    long long m_time = 0;
    CCLabelTTF* m_timeLabel = nullptr; // a child of the row
    OwnedRequest m_pending;            // the delete on its way
};
