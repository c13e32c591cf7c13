/*
 * Builds a message board and keeps its rows current. buildContent puts the input row on top and
 * sends the request that fits the owner; onReply turns the entries into note rows, or shows the
 * placeholder when none could be made. Later notes arrive through onNoteAdded, called by the input
 * row. m_noData links the two: it remembers the placeholder so that the first added note can take
 * it away.
 */
#include "social/LeaveNoteView.h"

#include "common/header/Userinfo.h"
#include "common/popups/CPAlert.h"
#include "engine/support/CCLog.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"
#include "social/NoDataItem.h"
#include "social/NoteItemBox.h"

LeaveNoteView::~LeaveNoteView() {
    // Something else may still hold the input row after this release, so it must not keep a
    // pointer to the page.
    if (m_inputBox)
        m_inputBox->setDelegate(nullptr);
    CC_SAFE_RELEASE(m_inputBox);
}

LeaveNoteView* LeaveNoteView::create(NavigatorViewGroup* group, const std::string& owner) {
    auto* page = new LeaveNoteView();
    // Set before anything is built, because buildContent reads it to choose the request and to
    // address the input row.
    page->m_owner = owner;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void LeaveNoteView::buildContent() {
    setTitle(getLocalizedString("留言板").c_str(), kDefaultTitleColour);
    // A failed input row does not stop the page: m_inputBox stays null and the notes are still
    // asked for. The delegate is set once the row has been initialised.
    if (InputMsgBox* input = InputMsgBox::create()) {
        input->setBoardOwner(m_owner);
        if (input->initWithPage(this)) {
            input->setDelegate(this);
            addItem(input);
            input->retain();
            m_inputBox = input;
        }
    }
    m_pending.start([&] {
        return isOwnBoard() ? sendGetMyNotes(0, kPageLength, this)
                            : sendGetFriendNotes(0, kPageLength, m_owner, this);
    });
}

void LeaveNoteView::viewWillAppear() {
    showHeaderTip(getLocalizedString("及时关注好友的最新状态，与好友一起分享游戏中快乐吧。").c_str(), 0);
}

CurlHttp* LeaveNoteView::sendGetMyNotes(int page, int length, CurlHttpDelegate* delegate) {
    auto* request = new SocialCom();
    request->act = "notes/getMyNotes";
    JSONNode params = JSONNode::object();
    params.push_back("pagenum", JSONNode(page));
    params.push_back("pagelength", JSONNode(length));
    params.push_back("setReaded", JSONNode(1));
    request->setParams(params);
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}

// Names the board's player in frduid and, unlike sendGetMyNotes, sends no setReaded.
CurlHttp* LeaveNoteView::sendGetFriendNotes(int page, int length, const std::string& owner,
                                            CurlHttpDelegate* delegate) {
    auto* request = new SocialCom();
    request->act = "notes/getFrdNotes";
    JSONNode params = JSONNode::object();
    params.push_back("pagenum", JSONNode(page));
    params.push_back("pagelength", JSONNode(length));
    params.push_back("frduid", JSONNode(owner));
    request->setParams(params);
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}

void LeaveNoteView::showNoDataItem(int index) {
    NoDataItem* item = NoDataItem::create();
    const char* text = isOwnBoard() ? "很遗憾，你还没有收到任何留言记录哦！"
                                    : "该玩家还没有收到任何留言记录哦！马上行动，争取第一个给他发送留言吧！";
    if (!item->initWithText(this, getLocalizedString(text), kNoDataOffset))
        return;
    // A negative index appends, which puts the placeholder after the input row.
    if (index < 0)
        addItem(item);
    else
        insertItem(item, index);
    m_noData = item;
}

// The CCObject parameter is there to fit menu_selector; the alert's confirmation calls this.
void LeaveNoteView::onBoardFailed(CCObject*) {
    goBack();
}

void LeaveNoteView::onReply(int, JSONNode& root) {
    m_pending.ended();
    if (showReplyFailure(root, this, menu_selector(LeaveNoteView::onBoardFailed)))
        return;
    const JSONNode notes = root.find("retData").find("notesData").find("result_data");
    if (!notes.isArray() && !notes.isObject())
        CCLOGERROR("message board: a reply without its list; shown as an empty board");
    // The board asked for one page: a reply holding more shows that page.
    const size_t count = shownReplyEntries(notes, "notes result_data", kPageLength);
    // Counts rows made, not entries received: a reply of 3 entries that are not objects still gets
    // the placeholder.
    unsigned int shown = 0;
    for (size_t i = 0; i < count; ++i) {
        const JSONNode note = notes.at(i);
        if (!note.isObject())
            continue;
        NoteItemBox* row = NoteItemBox::create();
        row->setInputBox(m_inputBox);
        if (row->initWithNote(this, note, isOwnBoard())) {
            addItem(row);
            ++shown;
        }
    }
    if (shown == 0)
        showNoDataItem(-1);
    // A failed reply has already returned, so the unread counter is cleared only when the own
    // board really loaded.
    if (isOwnBoard())
        TelCom::shared()->setNoteCount(0);
}

void LeaveNoteView::onNoteAdded(const JSONNode& note) {
    if (!note.isObject())
        return;
    if (m_noData) {
        // The placeholder goes first so the new note does not share the list with it, and the
        // pointer is cleared because nothing here retains that row.
        removeItem(m_noData);
        m_noData = nullptr;
    }
    NoteItemBox* row = NoteItemBox::create();
    row->setInputBox(m_inputBox);
    // Index 1 is right under the input row; without an input row the note goes to the very top.
    if (row->initWithNote(this, note, isOwnBoard()))
        insertItem(row, m_inputBox ? 1 : 0);
}
