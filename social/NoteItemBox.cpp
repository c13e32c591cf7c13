/*
 * Builds one row of a message board from a note's JSON, keeps its age text current and carries out
 * its deletion. initWithNote has to succeed first: it stores the note in m_note and its time in
 * m_time, which the tap handlers and the minute timer read back later. The layout is worked out in
 * pixels from the background frame's size, and the head card's right edge decides where the texts
 * begin. A delete goes from the button through an alert to a request held by m_pending, and
 * onReply then takes the row off its page.
 */
#include "social/NoteItemBox.h"

#include <climits>
#include <optional>
#include <string>

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/popups/CPAlert.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "social/InputMsgBox.h"
#include "social/LeaveNoteView.h"

namespace {
// A member shown or sent as text: a text as it is, a whole number in its
// digits, anything else (said when it is a number of no whole value) empty.
std::string textOf(const JSONNode& record, const char* key) {
    const JSONNode node = record.find(key);
    if (node.isString())
        return node.asString();
    if (!node.isNumber())
        return std::string();
    // The full long long range is accepted, so an ID too large for an int still comes out with all
    // its digits.
    const std::optional<long long> number =
        readReplyInt(node, std::string("notes/getMyNotes ") + key, LLONG_MIN, LLONG_MAX);
    return number ? std::to_string(*number) : std::string();
}

// The box is in pixels and is divided by the content scale, as is the font size: at scale 2 a 24
// pixel font is asked for as 12 points. A box without width gives a label of one line sized by its
// text, otherwise the text wraps inside the box.
CCLabelTTF* makeLabel(const std::string& text, const char* font, const CCSize& box) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    return box.width > 0
               ? CCLabelTTF::labelWithString(text.c_str(), CCSize(box.width / scale, box.height / scale),
                                             CCTextAlignmentLeft, font, 24 / scale)
               : CCLabelTTF::labelWithString(text.c_str(), font, 24 / scale);
}
} // namespace

NoteItemBox::~NoteItemBox() {}

NoteItemBox* NoteItemBox::create() {
    auto* row = new NoteItemBox();
    row->autorelease();
    return row;
}

// Elements 1 to 4 have their own frame and any other value gets the dark one, including the 0 that
// initWithNote passes for a head without an element.
const char* NoteItemBox::backgroundFrame(int element) {
    switch (element) {
    case 1:
        return "public_friend_frie_bg.png";
    case 2:
        return "public_friend_water_bg.png";
    case 3:
        return "public_friend_thunder_bg.png";
    case 4:
        return "public_friend_holy_bg.png";
    default:
        return "public_friend_dark_bg.png";
    }
}

bool NoteItemBox::initWithNote(NavigatorView* page, const JSONNode& note, bool deletable) {
    // The element is looked up on the head itself first and in its cardData only when the first is
    // not a number.
    const JSONNode head = note.find("userInfo_headImg");
    JSONNode element = head.find("card_attrNo");
    if (!element.isNumber())
        element = head.find("cardData").find("attrNo");
    CCSpriteFrame* frame = getSpriteFrameWithPlist(
        backgroundFrame(element.isNumber()
                            ? static_cast<int>(replyInt(element, "notes/getMyNotes attrNo", 0, 0, INT_MAX))
                            : 0),
        "pfxbg.plist");
    if (!frame || !initWithSpriteFrame(page, frame))
        return false;
    // Stored before any button exists, because the head and delete handlers read the sender, the
    // card and the note's ID from it.
    m_note = note;
    const JSONNode time = note.find("createTime");
    const long long now = static_cast<long long>(TelCom::shared()->getServerTime());
    m_time = time.exists() ? replyInt(time, "notes/getMyNotes createTime", now, 0, LLONG_MAX) : now;
    const CCSize size = getContentSizeInPixels();
    const float w = size.width, h = size.height;

    // The sender's head card; a note without one keeps its place empty.
    float headRight = h; // head x + head width / 2
    if (head.isObject()) {
        if (Cardsprite* picture = Cardmanager::createCardPictureFromJson(head, nullptr)) {
            picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
            picture->setPositionInPixels(CCPoint(h / 2, h / 2));
            // The nickname travels on the picture as its card index; onHeadTapped reads it back
            // from there for the overview's button.
            picture->setCardIndex(CCString::stringWithString(textOf(note, "userInfo_Nick")));
            picture->setTapHandler(this, callfuncO_selector(NoteItemBox::onHeadTapped));
            addChild(picture);
            // The picture is centred at h / 2, so half its scaled width is added: with h 120 and a
            // picture 200 wide at scale 0.5 this gives 60 + 50 = 110, and the texts start at 120.
            headRight = h / 2 + picture->getContentSizeInPixels().width * picture->getScale() / 2;
        }
    }
    const float textX = headRight + 10;
    // Stays 0 when no name label could be made, which moves the body up into the name's place.
    float nickHeight = 0;
    if (CCLabelTTF* nick = makeLabel(textOf(note, "userInfo_Nick"), "Helvetica-Bold", CCSize())) {
        nick->setAnchorPoint(CCPoint(0, 1));
        nick->setPositionInPixels(CCPoint(textX, h - 8));
        addChild(nick);
        nickHeight = nick->getContentSizeInPixels().height;
    }
    float deleteWidth = 0;
    if (CCMenuItemImage* remove =
            CCMenuItemImage::itemFromNormalImage(getResourcePath("delete_icon.png").c_str(), nullptr, this,
                                                 menu_selector(NoteItemBox::onDeleteTapped))) {
        // With this anchor 70% of the icon's width lies inside the row and 30% beyond its right
        // edge: an icon 40 wide reaches from w - 28 to w + 12.
        remove->setAnchorPoint(CCPoint(0.7f, 0.6f));
        remove->setPositionInPixels(CCPoint(w, h - 8));
        CCMenu* menu = CCMenu::menuWithItems(remove, nullptr);
        menu->setPosition(CCPointZero);
        // The button is made in either case and only hidden, so deleteWidth is reserved on every
        // board and the time label sits at the same place.
        menu->setIsVisible(deletable);
        addChild(menu);
        deleteWidth = remove->getContentSizeInPixels().width;
    }
    m_timeLabel = makeLabel(formatTimeAgo(m_time), "Helvetica", CCSize());
    if (m_timeLabel) {
        m_timeLabel->setTag(kTimeLabelTag);
        m_timeLabel->setAnchorPoint(CCPoint(1, 1));
        m_timeLabel->setPositionInPixels(CCPoint(w - deleteWidth, h - 8));
        addChild(m_timeLabel);
    }
    // The body right under the name, kept inside the row: three lines of the
    // longest note fit.
    if (CCLabelTTF* body =
            makeLabel(textOf(note, "body"), "Helvetica", CCSize(w - headRight - 20, h - nickHeight - 16))) {
        // The text box starts 10 right of the head and ends 10 before the row's edge: with w 600
        // and headRight 110 it runs from 120 to 590. Its height leaves 8 below: with h 120 and a
        // name 28 high it spans 84 down to 8.
        body->setAnchorPoint(CCPoint(0, 1));
        body->setPositionInPixels(CCPoint(textX, h - nickHeight - 8));
        addChild(body);
    }
    return true;
}

// The timer is tied to being on screen: started here and stopped in onExit, so a row that is off
// screen does no refreshing.
void NoteItemBox::onEnter() {
    NavigatorItem::onEnter();
    schedule(schedule_selector(NoteItemBox::updateTimeLabel), kTimeRefreshSeconds);
}

void NoteItemBox::onExit() {
    unschedule(schedule_selector(NoteItemBox::updateTimeLabel));
    NavigatorItem::onExit();
}

// m_time stays fixed and only the text is worked out anew, so the age grows with each tick.
void NoteItemBox::updateTimeLabel(float) {
    if (m_timeLabel)
        m_timeLabel->setString(formatTimeAgo(m_time).c_str());
}

// A row that was given no input box counts as not busy, so its taps go through.
bool NoteItemBox::inputBusy() const {
    return m_inputBox && m_inputBox->isEditing();
}

void NoteItemBox::onHeadTapped(CCObject* sender) {
    auto* picture = dynamic_cast<Cardsprite*>(sender);
    NavigatorView* page = getOwnerView();
    if (inputBusy() || !picture || !page)
        return;
    CCString* nick = picture->getCardIndex();
    // The action only carries the call to openSenderBoard; the overview gets it as what its button
    // does.
    CCCallFunc0* open =
        CCCallFunc0::actionWithTarget(this, callfunc0_selector(NoteItemBox::openSenderBoard), nullptr);
    Cardsprite::openOverview(page, m_note.find("userInfo_headImg"), open, nick ? nick->getCString() : "");
}

void NoteItemBox::openSenderBoard(void*) {
    // textOf accepts the ID as text or as a number, so the comparison with the player's own ID is
    // made between texts either way.
    const std::string from = textOf(m_note, "fromUserId");
    NavigatorView* page = getOwnerView();
    if (from.empty() || !page || from == getUserUID(TelCom::shared()->getUserInfo()))
        return; // the player's own note, or nobody to follow
    if (LeaveNoteView* board = LeaveNoteView::create(page->getGroup(), from))
        board->push();
}

void NoteItemBox::onDeleteTapped(CCObject*) {
    if (inputBusy() || m_pending.isRunning())
        return;
    CPAlert* alert =
        CPAlert::create(getLocalizedString("确定要删除该条留言记录吗？").c_str(), "", CPAlert::kTwoButtons);
    alert->setTarget(this, menu_selector(NoteItemBox::onDeleteConfirmed));
    alert->show();
}

// The conditions are tested again here because the alert was open in between, and the row may have
// lost its page or begun a delete meanwhile.
void NoteItemBox::onDeleteConfirmed(CCObject*) {
    const std::string id = textOf(m_note, "id");
    if (id.empty() || m_pending.isRunning() || !getOwnerView()) {
        CCLOGERROR("message board: a note without its id cannot be deleted");
        return;
    }
    m_pending.start([&] { return sendDelMyNotes({id}, this); });
}

// Builds {"notesid": [...]} with the IDs as JSON texts, even for a single note. The delegate and
// parameters are set before the request is handed to the session, and the request is returned so
// that the caller can keep track of it.
CurlHttp* NoteItemBox::sendDelMyNotes(const std::vector<std::string>& ids, CurlHttpDelegate* delegate) {
    auto* request = new SocialCom();
    request->act = "notes/delMyNotes";
    JSONNode list = JSONNode::array();
    for (const std::string& id : ids)
        list.push_back(JSONNode(id));
    JSONNode params = JSONNode::object();
    params.push_back("notesid", list);
    request->setParams(params);
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}

void NoteItemBox::onReply(int, JSONNode& root) {
    // Ended before the result is looked at, so after a failure the row stays and its delete button
    // works again.
    m_pending.ended();
    if (showReplyFailure(root))
        return;
    NavigatorView* page = getOwnerView();
    if (!page)
        return;
    retain(); // removing the row must not end it while this runs
    auto* board = dynamic_cast<LeaveNoteView*>(page);
    // Counted while this row is still on the page: with an input row the last note makes 2 items
    // and the placeholder goes to index 1, without one it makes 1 item and the placeholder goes to
    // index 0.
    if (board && board->itemCount() == (board->getInputBox() ? 2 : 1))
        board->showNoDataItem(board->getInputBox() ? 1 : 0);
    page->removeItem(this);
    // Balances the retain above, but lets go only when the pool is drained, so the object outlasts
    // this call.
    autorelease();
}
