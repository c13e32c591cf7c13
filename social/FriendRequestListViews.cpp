/*
 * Runs the two friend-request pages, which share one pattern: askForList sends the request,
 * onReply offers the reply to takeReply, and addRows turns what is left into rows of the page's
 * mode. They differ in when they ask and in whether a reply adds to the rows or replaces them.
 */
#include "social/FriendRequestListViews.h"

#include "common/header/Userinfo.h"
#include "net/resources/LocalizedStrings.h"
#include "social/FriendListItemView.h"

namespace {

// Takes over the new page and deletes it if it cannot be initialised. The page constructors are
// private, so each create calls new itself and passes the result in.
template <class Page> Page* makePage(Page* page, NavigatorViewGroup* group) {
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

constexpr const char* kNoInviters = "还没有任何玩家向你发起好友请求！";
constexpr const char* kNoInvitees = "还未向任何玩家发送好友申请，想要邀请好友请去添加好友界面！";

} // namespace

ReceivedRequestListView* ReceivedRequestListView::create(NavigatorViewGroup* group) {
    return makePage(new ReceivedRequestListView(), group);
}

void ReceivedRequestListView::buildContent() {
    setTitle(getLocalizedString("好友请求").c_str(), kDefaultTitleColour);
    // Asked here and not at each appearance, because onReply adds rows without clearing the old
    // ones: a second request would list the same players twice.
    sendGetInviters();
}

void ReceivedRequestListView::viewWillAppear() {
    showHeaderTip(getLocalizedString("查看其他玩家向你发起的好友请求；拒绝或者接受。").c_str(), 0);
}

void ReceivedRequestListView::sendGetInviters() {
    askForList("friend/inviters");
}

void ReceivedRequestListView::onReply(int, JSONNode& root) {
    if (takeReply(root))
        return;
    // Adding nothing is not enough for the placeholder: with 3 rows already there, an empty reply
    // leaves them without it.
    if (addRows(root.find("retData").find("lst"), FriendRowMode::Review, "friend/inviters lst") == 0 &&
        itemCount() == 0)
        addPlaceholder(kNoInviters, 100);
}

SentRequestListView* SentRequestListView::create(NavigatorViewGroup* group) {
    return makePage(new SentRequestListView(), group);
}

void SentRequestListView::buildContent() {
    setTitle(getLocalizedString("发出的邀请").c_str(), kDefaultTitleColour);
}

void SentRequestListView::viewDidAppear() {
    showHeaderTip(getLocalizedString("查看并确认你都向哪些玩家发起了好友申请。").c_str(), 0);
    sendGetInvitees();
}

void SentRequestListView::sendGetInvitees() {
    askForList("friend/invitees");
}

void SentRequestListView::onReply(int, JSONNode& root) {
    // Returning before removeAllItems keeps the earlier rows when takeReply has dealt with the
    // reply.
    if (takeReply(root))
        return;
    // The page asks at every appearance: the reply replaces what it showed.
    removeAllItems();
    if (addRows(root.find("retData").find("lst"), FriendRowMode::Cancel, "friend/invitees lst") == 0)
        addPlaceholder(kNoInvitees, 100);
}
