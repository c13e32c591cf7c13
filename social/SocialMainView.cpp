/*
 * Builds the hub's six rows and keeps two of their badges up to date. addRow hands back the row's
 * icon, addBadge hangs a badge on that icon, and the setters retain the badges for requests and
 * notes so that viewDidAppear can refresh them from the session's counters. A null is passed along
 * this whole chain without harm, so a missing picture costs a row its icon and badge but not its
 * function. Each row's callback creates a page on the hub's group and pushes it.
 */
#include "social/SocialMainView.h"

#include <string>

#include "common/header/Userinfo.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "game/ScreenSeams.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"
#include "social/AddFriendView.h"
#include "social/FriendListView.h"
#include "social/FriendRequestListViews.h"

namespace {

// Takes the result of a page's create directly; a page that could not be made is null and nothing
// is pushed.
void pushPage(NavigatorView* page) {
    if (page)
        page->push();
}

void updateBadge(QMSprite* badge, int count) {
    if (!badge)
        return;
    badge->setText(SocialMainView::badgeText(count));
    // The text is set even for 0, but the badge is then hidden and comes back as soon as the
    // counter changes.
    badge->setIsVisible(count != 0);
}

} // namespace

SocialMainView* SocialMainView::create(NavigatorViewGroup* group) {
    auto* page = new SocialMainView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Passing null to the setters releases the two badges that the hub retained.
SocialMainView::~SocialMainView() {
    setRequestBadge(nullptr);
    setNoteBadge(nullptr);
}

// The new badge is retained before the old one is released. Setting the same badge again would
// otherwise free it if the hub held the last reference.
void SocialMainView::setRequestBadge(QMSprite* badge) {
    if (badge)
        badge->retain();
    if (m_requestBadge)
        m_requestBadge->release();
    m_requestBadge = badge;
}

// Keeps the same order as setRequestBadge, for the same reason.
void SocialMainView::setNoteBadge(QMSprite* badge) {
    if (badge)
        badge->retain();
    if (m_noteBadge)
        m_noteBadge->release();
    m_noteBadge = badge;
}

// 20 gives "20" and 21 gives "20+", which keeps the badge's text to three characters for large
// counters.
std::string SocialMainView::badgeText(int count) {
    return count < 21 ? std::to_string(count) : "20+";
}

void SocialMainView::buildContent() {
    setTitle(getLocalizedString("社交").c_str(), kDefaultTitleColour);
    TelCom* session = TelCom::shared();
    addRow("button_addfriend.png", "添加好友", callfunc_selector(SocialMainView::openAddFriend));
    addRow("button_friendlist.png", "好友列表", callfunc_selector(SocialMainView::openFriendList));
    // If the icon is missing, addBadge returns null and the setter stores it; updateBadge then
    // skips this badge.
    setRequestBadge(addBadge(addRow("button_friendrequest.png", "好友请求",
                                    callfunc_selector(SocialMainView::openReceivedRequests)),
                             session->getFriendInviterCount()));
    addRow("button_friendfor.png", "发出的邀请", callfunc_selector(SocialMainView::openSentRequests));
    // The gift badge is not stored, so viewDidAppear cannot reach it and it keeps the count read
    // here.
    addBadge(addRow("button_systemgifts.png", "礼物BOX", callfunc_selector(SocialMainView::openGiftBox)),
             session->getGiftCount());
    setNoteBadge(
        addBadge(addRow("button_message.png", "留言板", callfunc_selector(SocialMainView::openMessageBoard)),
                 session->getNoteCount()));
}

// The label is a key for getLocalizedString, not the finished text. Returns the icon rather than
// the row, because addBadge needs the icon as parent and can find the row through it.
CCSprite* SocialMainView::addRow(const char* frame, const char* label, SEL_CallFunc callback) {
    NavigatorItem* row = NavigatorItem::create();
    // Without its background the row is not added at all, and the null result also leaves out its
    // badge.
    if (!row->initWithDefaultBackground(this))
        return nullptr;
    CCSpriteFrame* iconFrame = getSpriteFrameWithPlist(frame, "HomePage.plist");
    CCSprite* icon = iconFrame ? CCSprite::spriteWithSpriteFrame(iconFrame) : nullptr;
    row->addIconAndLabel(icon, getLocalizedString(label).c_str(), ccc3(255, 228, 113), 36);
    row->setClickCallback(CCCallFunc::actionWithTarget(this, callback));
    addItem(row);
    return icon;
}

QMSprite* SocialMainView::addBadge(CCSprite* icon, int count) {
    // Relies on addIconAndLabel having made the icon a direct child of the row; with any other
    // parent no badge is made.
    NavigatorItem* row = icon ? dynamic_cast<NavigatorItem*>(icon->getParent()) : nullptr;
    if (!row)
        return nullptr;
    QMSprite* badge = QMSprite::create();
    // At the row's upper right corner (the row's size in the icon's own
    // space), its right edge kept inside the page however wide "20+" grows.
    badge->setAnchorPoint(CCPoint(1.0f, 1.0f));
    const CCSize rowSize = row->getContentSizeInPixels();
    badge->setPositionInPixels(CCPoint(rowSize.width - 15, rowSize.height));
    badge->setNumber(count);
    icon->addChild(badge);
    // The icon owns the badge, so a caller that wants to keep the pointer must retain it, as the
    // two setters do.
    return badge;
}

// Reads the counters again each time, since they may have changed while another page lay on top of
// the hub.
void SocialMainView::viewDidAppear() {
    showHeaderTip(getLocalizedString("健全的社交系统是游戏必不可少的组成部分").c_str(), 0);
    TelCom* session = TelCom::shared();
    updateBadge(m_requestBadge, session->getFriendInviterCount());
    updateBadge(m_noteBadge, session->getNoteCount());
}

void SocialMainView::openAddFriend() {
    pushPage(AddFriendView::create(getGroup()));
}

void SocialMainView::openFriendList() {
    pushPage(FriendListView::create(getGroup()));
}

void SocialMainView::openReceivedRequests() {
    pushPage(ReceivedRequestListView::create(getGroup()));
}

void SocialMainView::openSentRequests() {
    pushPage(SentRequestListView::create(getGroup()));
}

void SocialMainView::openGiftBox() {
    // Tested before the page is asked for, so an unfilled seam leaves a log line and the hub as it
    // was.
    if (!screenSeams().giftBoxPage) {
        CCLOGDEBUG("social hub: no gift box in this build");
        return;
    }
    pushPage(seamGiftBoxPage(getGroup()));
}

void SocialMainView::openMessageBoard() {
    // The same test as for the gift box: an unfilled seam opens nothing.
    if (!screenSeams().messageBoardPage) {
        CCLOGDEBUG("social hub: no message board in this build");
        return;
    }
    pushPage(seamMessageBoardPage(getGroup()));
}
