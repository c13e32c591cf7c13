/*
 * Draws one player's record as a list row and carries out the action its mode allows. Building
 * copies the record, picks the background from the leader card's element, then adds the card,
 * texts and button on top. A tap on the button opens a confirmation; adding a friend is left to a
 * controller, while the other actions send an add or delete request whose tag comes back with the
 * reply. The reply handler uses that tag to choose the outcome text, the counter changes and the
 * placeholder, then takes the row off its page. A failed or refused reply stops before any of
 * this, leaving the row in place to be used again.
 */
#include "social/FriendListItemView.h"

#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "social/LeaveNoteView.h"

#include <algorithm>
#include <climits>
#include <string>

#include "common/Cardmanager.h"
#include "common/ShownFigures.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/NavigatorView.h"
#include "common/popups/CPAlert.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "game/ScreenSeams.h"
#include "game/social/FriendRequests.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "social/LeaveNoteView.h"
#include "social/NoDataItem.h"

namespace {

// The button's picture and its text key, which is localized when the button is made. The table
// below is indexed directly by the row's mode, so its order must follow FriendRowMode.
struct ModeLook {
    const char* image;
    const char* text;
};

// By mode: Add, Delete, Review, Cancel.
constexpr ModeLook kModeLooks[] = {
    {"btn_180X70_blue.png", "添加"},
    {"btn_180X70_red.png", "删除"},
    {"btn_180X70_green.png", "查看"},
    {"btn_180X70_red.png", "Cancel"},
};

// friend/add's own "失败", for a reply that lacks its outcome.
constexpr int kStatusFailed = -3;
// The one status whose message is given the player's nickname as a prefix.
constexpr int kStatusAlreadyFriends = -6;

std::string text(const char* key) {
    return getLocalizedString(key);
}

// The leader card as a picture worth showing: an object or list of 2 members or more.
bool hasLeaderCard(const JSONNode& record) {
    JSONNode card = getUserHeadImgNode(record);
    return (card.isObject() || card.isArray()) && heldReplyEntries(card) >= 2;
}

// The leader card's attrNo, or 0 when the record has no usable card. 0 has no background of its
// own and so ends at the default one.
int leaderElement(const JSONNode& record) {
    JSONNode card = getUserHeadImgNode(record);
    if (!(card.isObject() || card.isArray()) || card.empty())
        return 0;
    return static_cast<int>(
        replyInt(card.find("cardData").find("attrNo"), "player record leader attrNo", 0, 0, INT_MAX));
}

// The font size is divided by the content scale while the position is given in pixels: at a scale
// of 2 the label is made at size 12 but still sits at the pixel position passed in. The label is
// returned for further styling, and is null when it could not be made.
CCLabelTTF* addRowLabel(CCNode* row, const std::string& shown, const char* font, const CCPoint& anchor,
                        const CCPoint& position, int style = 0) {
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(shown.c_str(), font, 24 / CC_CONTENT_SCALE_FACTOR(), style);
    if (!label)
        return nullptr;
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    row->addChild(label);
    return label;
}

} // namespace

// Elements 2 to 5 have a background each; 1, 0 for a missing card and any unknown number share the
// default, so a new element still gets a row.
const char* FriendListItemView::backgroundFrameName(int attrNo) {
    switch (attrNo) {
    case 2:
        return "public_friend_water_bg.png";
    case 3:
        return "public_friend_thunder_bg.png";
    case 4:
        return "public_friend_holy_bg.png";
    case 5:
        return "public_friend_dark_bg.png";
    default:
        return "public_friend_frie_bg.png";
    }
}

FriendListItemView* FriendListItemView::create(int mode, SocialDataItem* record, NavigatorView* page) {
    if (!record)
        return nullptr;
    auto* row = new FriendListItemView();
    row->autorelease();
    if (!row->build(mode, record, page))
        return nullptr;
    return row;
}

FriendListItemView* FriendListItemView::createWithJson(int mode, const JSONNode& record,
                                                       NavigatorView* page) {
    // A local item is enough here, because build copies the record and the row keeps no pointer to
    // what it was given.
    SocialDataItem item(record);
    return create(mode, &item, page);
}

FriendListItemView::~FriendListItemView() {
    // Goes through the setter so that a controller kept alive elsewhere loses its delegate pointer
    // to this row before the row is gone.
    setController(nullptr);
    delete m_record;
}

// The new controller is retained first so that passing the current one again cannot free it
// halfway; in that case its delegate is also left alone. Passing null just lets go of the current
// one.
void FriendListItemView::setController(AddFriendController* controller) {
    if (controller)
        controller->retain();
    if (m_controller) {
        // A flow still open must not tell a row that is gone.
        if (m_controller != controller)
            m_controller->setDelegate(nullptr);
        m_controller->release();
    }
    m_controller = controller;
}

bool FriendListItemView::build(int mode, SocialDataItem* record, NavigatorView* page) {
    m_mode = mode;
    // The copy has to exist before the background is chosen, since the element is read from it. It
    // also stays valid if the caller's record is freed.
    m_record = new SocialDataItem(record->record);
    // A row without a page falls back to the standard page width. For a width of 640 the slide is
    // given 960 as its first value and 320 as the x of its position.
    const float width = page ? page->getPageSize().width : NavigatorView::kPageWidth;
    setSlide(1.5f * width, 1, CCPoint(0.5f, 1), CCPoint(width / 2, 0));
    CCSpriteFrame* frame =
        getSpriteFrameWithPlist(backgroundFrameName(leaderElement(m_record->record)), "pfxbg.plist");
    if (!frame || !initWithSpriteFrame(page, frame))
        return false;
    setType(kNavigatorItemNormal);
    setOwnerView(page);
    // The children come after the background is loaded because the card and the button are placed
    // from the row's content size.
    addLeaderCard();
    addTexts();
    addActionButton();
    return true;
}

void FriendListItemView::addLeaderCard() {
    const JSONNode& record = m_record->record;
    if (!hasLeaderCard(record))
        return;
    Cardsprite* picture = Cardmanager::createCardPictureFromJson(getUserHeadImgNode(record), nullptr);
    if (!picture)
        return;
    // The nickname stays with the row: a card-index text on the picture
    // would let a long press take it for one of the player's own cards.
    picture->setIsDetailFromCard(false);
    picture->setTapHandler(this, callfuncO_selector(FriendListItemView::onLeaderCardTap));
    picture->setPositionInPixels(CCPoint(65, getContentSizeInPixels().height / 2 + 5));
    addChild(picture);
}

void FriendListItemView::addTexts() {
    const JSONNode& record = m_record->record;
    const std::string levelText =
        localizedFigure("游戏LV: %d", getUserLevel(record), FigureKind::PlayerLevel);
    // Yellow over rows of every element colour, the yellow one too: over a
    // dark shadow.
    if (CCLabelTTF* level = addRowLabel(this, levelText, "Helvetica", CCPoint(0.5f, 0.5f), CCPoint(483, 94),
                                        CCImage::kStyleShadow))
        level->setColor(ccc3(255, 255, 0));
    addRowLabel(this, getUserNick(record), "Helvetica-Bold", CCPoint(0, 0.5f), CCPoint(130, 98));
    addRowLabel(this, text("最后登录:") + " " + getLastLoginText(record), "Helvetica-Bold", CCPoint(0, 0.5f),
                CCPoint(130, 30));
    // Stays 0 when the icon cannot be loaded, so the count moves left into its place: with an icon
    // 30 pixels wide the text starts at 160, without one at 130.
    float iconWidth = 0;
    if (CCSprite* icon = CCSprite::spriteWithFile(getResourcePath("public_friends_num_icon.png").c_str())) {
        icon->setAnchorPoint(CCPoint(0, 0.5f));
        icon->setPositionInPixels(CCPoint(130, 64));
        addChild(icon);
        iconWidth = icon->getContentSizeInPixels().width;
    }
    // append rather than " " + a temporary: GCC 12 at -O2 warns of a false overlap there.
    std::string count(" ");
    count.append(shownFigure(getUserFriendsCount(record), FigureKind::Friends))
        .append("/")
        .append(shownFigure(getUserFriendsCountMax(record), FigureKind::Friends));
    addRowLabel(this, count, "Helvetica-Bold", CCPoint(0, 0.5f), CCPoint(130 + iconWidth, 56));
}

void FriendListItemView::addActionButton() {
    // Keeps the table lookup below within bounds; a row with an unknown mode is still built, just
    // without a button.
    if (m_mode < FriendRowMode::Add || m_mode > FriendRowMode::Cancel)
        return;
    const ModeLook& look = kModeLooks[m_mode];
    CCMenuItemBT* button = CCMenuItemBT::createWithFile(
        getResourcePath(look.image).c_str(), text(look.text).c_str(), this,
        menu_selector(FriendListItemView::onActionTap), 30 / CC_CONTENT_SCALE_FACTOR(), -1, 1.f);
    if (!button)
        return;
    CCMenu* menu = CCMenu::menuWithItem(button);
    // Placed 90 pixels in from the right edge and cut to a whole pixel: a row 613.5 wide gives
    // 523.
    menu->setPositionInPixels(CCPoint(static_cast<int>(getContentSizeInPixels().width - 90), 45));
    addChild(menu);
}

void FriendListItemView::onActionTap(CCObject*) {
    CPAlert* alert = nullptr;
    switch (m_mode) {
    case FriendRowMode::Add:
        // The controller shows its own confirmation, so this case returns without using the alert
        // below. Keeping it in the row also detaches and releases the controller of an earlier
        // tap, so one flow at a time can report back.
        if (AddFriendController* controller = AddFriendController::create(m_record)) {
            controller->setDelegate(this);
            controller->showConfirm(true);
            setController(controller);
        }
        return;
    case FriendRowMode::Delete:
        alert = CPAlert::create(text("确定要与他解除好友关系吗？").c_str(), text("解除好友关系").c_str(),
                                CPAlert::kTwoButtons);
        alert->setTarget(this, menu_selector(FriendListItemView::sendDelete));
        break;
    case FriendRowMode::Review:
        // The review box leads two ways: accepting sends at once, while refusing goes through a
        // second question in onRefuseTap before anything is sent.
        alert = CPAlert::createWithRefuse(text("确定要与他建立好友关系吗？").c_str(),
                                          text("建立好友关系").c_str());
        alert->setTarget(this, menu_selector(FriendListItemView::sendAccept),
                         menu_selector(FriendListItemView::onRefuseTap));
        break;
    case FriendRowMode::Cancel: {
        const std::string message =
            text("确定要取消对") + getUserNick(m_record->record) + text("的好友申请吗");
        alert = CPAlert::create(message.c_str(), "", CPAlert::kTwoButtons);
        alert->setTarget(this, menu_selector(FriendListItemView::sendCancel));
        break;
    }
    default:
        return;
    }
    alert->show();
}

void FriendListItemView::onRefuseTap(CCObject*) {
    CPAlert* alert = CPAlert::create(text("是否拒绝该申请？\n对方不会知道该申请被拒绝。").c_str(), "",
                                     CPAlert::kTwoButtons);
    alert->setTarget(this, menu_selector(FriendListItemView::sendRefuse));
    alert->show();
}

// Accepting uses the add request; deleting, refusing and cancelling all use the same delete
// request for the player's UID. The tag is therefore what tells those three apart when the reply
// arrives.
void FriendListItemView::send(bool add, int tag) {
    // One request at a time: the waiting indicator keeps a second tap away.
    if (m_request.isRunning())
        return;
    const std::string uid = getUserUID(m_record->record);
    m_request.start([&] { return add ? sendFriendAdd(uid, this, tag) : sendFriendDelete(uid, this, tag); });
}

void FriendListItemView::sendDelete(CCObject*) {
    send(false, kTagDelete);
}

void FriendListItemView::sendAccept(CCObject*) {
    send(true, kTagAccept);
}

void FriendListItemView::sendRefuse(CCObject*) {
    send(false, kTagRefuse);
}

void FriendListItemView::sendCancel(CCObject*) {
    send(false, kTagCancel);
}

void FriendListItemView::onReply(int tag, JSONNode& root) {
    // Marked as ended before any early return, otherwise a failed or refused reply would leave the
    // row unable to send again.
    m_request.ended();
    if (showReplyFailure(root))
        return;
    const JSONNode retData = root.find("retData");
    const JSONNode statusNode = retData.find("status");
    // A reply without a status counts as -3, not as 0, so an incomplete answer is shown as a
    // failure and never removes the row.
    const int status = static_cast<int>(
        replyInt(statusNode, "friend/add or friend/delete status", kStatusFailed, INT_MIN, INT_MAX));
    const std::string nickname = getUserNick(m_record->record);
    if (status != 0) {
        const std::string prefix = status == kStatusAlreadyFriends ? nickname : std::string();
        showAlert(prefix + getLocalizedString(getFriendRetCodeText(status)));
        return;
    }
    // Leaving the page releases the row: keep it until this handler is done.
    retain();
    confirmTaken(tag, retData);
    if (NavigatorView* page = getOwnerView()) {
        const char* empty = tag == kTagCancel ? "还未向任何玩家发送好友申请，想要邀请好友请去添加好友界面！"
                            : tag == kTagDelete ? "你还没有好友存在，请去添加好友界面添加好友吧！"
                                                : "还没有任何玩家向你发起好友请求！";
        // A count of 1 means this row is the last one. The placeholder is put in at index 0 before
        // the row is removed; with two or more rows none is added.
        if (page->itemCount() == 1)
            if (NoDataItem* placeholder = NoDataItem::create()->initWithText(page, text(empty).c_str(), 60))
                page->insertItem(placeholder, 0);
        page->removeItem(this);
    }
    release();
}

// Runs once the server has answered with status 0. It adjusts the counters first and then shows
// the outcome box; an unknown tag changes nothing and shows no box.
void FriendListItemView::confirmTaken(int tag, const JSONNode& retData) {
    const std::string nickname = getUserNick(m_record->record);
    TelCom* session = TelCom::shared();
    if (tag == kTagAccept || tag == kTagRefuse) {
        // The counter falls once the server took the answer; a reply that
        // brought the server's own counters has already set it.
        if (!retData.find("notice").has("userFriendInviterCount"))
            session->setFriendInviterCount(std::max(0, session->getFriendInviterCount() - 1));
    }
    if (tag == kTagDelete || tag == kTagAccept) {
        JSONNode user = session->getUserInfo();
        const int count = getUserFriendsCount(user);
        // Whether the field exists must be read before it is erased below. With a known count of
        // 5, a delete gives 4 and an accept gives 6; with no count, an accept gives 1. Erasing
        // before adding keeps a single entry under the name.
        const bool known = user.has("userInfo_friendsCount");
        const int updated = tag == kTagDelete ? std::max(0, count - 1) : (known ? count + 1 : 1);
        user.erase("userInfo_friendsCount");
        user.push_back("userInfo_friendsCount", JSONNode(updated));
    }
    std::string message, title;
    switch (tag) {
    case kTagCancel:
        message = text("取消好友申请成功！");
        break;
    case kTagRefuse:
        message = text("拒绝该条好友请求成功！");
        break;
    case kTagDelete:
        message = nickname + text("已从你的好友列表中移除");
        title = text("好友关系已解除");
        break;
    case kTagAccept:
        message = text("已与") + nickname + text("建立好友关系，请到好友列表中确认！");
        break;
    default:
        return;
    }
    CPAlert::create(message.c_str(), title.c_str(), CPAlert::kOneButton)->show();
}

void FriendListItemView::notifyDelegate() {
    if (m_delegate)
        m_delegate->onFriendRowDone(this);
}

void FriendListItemView::onAddFriendDone() {
    // The delegate may take the row off its page in response, which can drop the last other
    // reference; the extra retain keeps the row alive until the call has returned.
    retain();
    notifyDelegate();
    release();
}

// Opens the overview with the record's card and nickname, and passes an action that calls
// openMessageBoard on this row. Without a page or a card worth showing the tap does nothing.
void FriendListItemView::onLeaderCardTap(CCObject*) {
    NavigatorView* page = getOwnerView();
    if (!page || !hasLeaderCard(m_record->record))
        return;
    seamShowMessageCardOverview(
        page, getUserHeadImgNode(m_record->record), getUserNick(m_record->record),
        CCCallFunc::actionWithTarget(this, callfunc_selector(FriendListItemView::openMessageBoard)));
}

void FriendListItemView::openMessageBoard() {
    // Looked up again because this runs later than the tap that opened the overview. The board is
    // pushed on the page's own group, for the UID in the row's record.
    NavigatorView* page = getOwnerView();
    if (!page)
        return;
    if (LeaveNoteView* board = LeaveNoteView::create(page->getGroup(), getUserUID(m_record->record)))
        board->push();
}
