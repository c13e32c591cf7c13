#pragma once
// LeaveNoteView: a message board page: the player's own board, or another
// player's (a friend's, or a note sender's). An input row (InputMsgBox) on
// top writes to the board's owner; each note is a row (NoteItemBox) below it,
// the newest first; on the own board each can be deleted.
//
// Building the page sends notes/getMyNotes (which also marks the own notes
// read, so the session's unread-note counter goes to 0) or notes/getFrdNotes
// for another's board, first page of 50 notes, behind the waiting indicator;
// a reply holding more shows the first 50 (one warning line).
// A board without notes (or a reply without its list) shows the placeholder.
// A failed board request shows the failure and closes the page when the
// player confirms. A note added through the input row comes in under it.
//
// Ownership: a page of its group's stack; it retains its input row. The
// placeholder is not retained (the page's rows hold it). A board request still
// running when the page goes is taken back from the session, and its wait
// under the waiting indicator ends with it. Main thread only.
#include <string>

#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "social/InputMsgBox.h"
#include "game/social/OwnedRequest.h"

class CurlHttp;
class NoDataItem;

class LeaveNoteView : public NavigatorView, public CurlHttpDelegate, public InputMsgBoxDelegate {
public:
    static constexpr float kNoDataOffset = 60;
    // The notes the board asks for and shows: fifty rows are a long scroll
    // already, and the newest come first.
    static constexpr int kPageLength = 50;

    ~LeaveNoteView() override;
    // A new autoreleased page on group for the board of the player whose
    // "UID" is owner ("" the player's own); the caller pushes it.
    static LeaveNoteView* create(NavigatorViewGroup* group, const std::string& owner = std::string());

    void buildContent() override;
    // Shows the board's tip; the board keeps where it was scrolled to.
    void viewWillAppear() override;
    void onReply(int tag, JSONNode& root) override;
    void onNoteAdded(const JSONNode& note) override;

    // SocialCom requests handed to the session.
    static CurlHttp* sendGetMyNotes(int page, int length, CurlHttpDelegate* delegate);
    static CurlHttp* sendGetFriendNotes(int page, int length, const std::string& owner,
                                        CurlHttpDelegate* delegate);

    const std::string& getBoardOwner() const { return m_owner; }
    bool isOwnBoard() const { return m_owner.empty(); }
    InputMsgBox* getInputBox() const { return m_inputBox; }
    NoDataItem* getNoDataItem() const { return m_noData; }
    void setNoDataItem(NoDataItem* item) { m_noData = item; }
    // The board's placeholder at the index (-1: after the rows), remembered.
    void showNoDataItem(int index);
    bool isLoading() const { return m_pending.isRunning(); }

private:
    LeaveNoteView() = default;
    void onBoardFailed(CCObject* sender);

    std::string m_owner;
    InputMsgBox* m_inputBox = nullptr; // retained
    NoDataItem* m_noData = nullptr;
    OwnedRequest m_pending; // the board request on its way
};
