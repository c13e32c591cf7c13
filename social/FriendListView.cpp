/*
 * Fills the friend page and keeps its count label in step with the rows. Creation sends the list
 * request after the page is initialised; until the reply comes, buildContent takes both figures
 * from the session's user record. onReply then swaps the rows and counts those actually added, and
 * removeItem lowers that count. These three end in showCount, which draws the label from
 * m_friendCount and m_friendCountMax.
 */
#include "social/FriendListView.h"

#include <algorithm>
#include <string>

#include "common/ShownFigures.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"
#include "social/FriendListItemView.h"

FriendListView* FriendListView::create(NavigatorViewGroup* group) {
    auto* page = new FriendListView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    page->sendGetAll();
    return page;
}

FriendListView::~FriendListView() {
    setCountLabel(nullptr);
}

void FriendListView::setCountLabel(CCLabelTTF* label) {
    // Setting the label already held must not destroy it: with release first, the last reference
    // could go before the retain.
    if (label)
        label->retain();
    if (m_countLabel)
        m_countLabel->release();
    m_countLabel = label;
}

void FriendListView::buildContent() {
    setTitle(getLocalizedString("好友列表").c_str(), kDefaultTitleColour);
    const JSONNode user = TelCom::shared()->getUserInfo();
    m_friendCountMax = getUserFriendsCountMax(user);
    m_friendCount = getUserFriendsCount(user);
    CCLabelTTF* label = CCLabelTTF::labelWithString("", "Helvetica-Bold", 30 / CC_CONTENT_SCALE_FACTOR());
    if (!label)
        return;
    setCountLabel(label);
    // The label joins the title before showCount runs, because showCount moves it only when the
    // title is its parent.
    if (NavigatorItem* title = getTitleItem())
        title->addAccessoryNode(label);
    showCount();
}

void FriendListView::showCount() {
    if (!m_countLabel)
        return;
    m_countLabel->setString((shownFigure(m_friendCount, FigureKind::Friends) + "/" +
                             shownFigure(m_friendCountMax, FigureKind::Friends))
                                .c_str());
    // The title bar's last units lie under the screen's gold rim: a count too
    // wide for the room right of its place moves left, clear of the rim.
    NavigatorItem* title = getTitleItem();
    if (!title || m_countLabel->getParent() != title)
        return;
    const float barWidth = title->getContentSizeInPixels().width;
    const float halfWidth = m_countLabel->getContentSizeInPixels().width / 2;
    const CCPoint at = m_countLabel->getPositionInPixels();
    // The position is taken as the label's centre, so half its width is what reaches right. A
    // label 40 wide stays at barWidth - 50; one 100 wide goes to barWidth - 70, its right end at
    // barWidth - 20. The two meet at a width of 60.
    m_countLabel->setPositionInPixels(std::min(barWidth - 50, barWidth - kRoomBeforeRim - halfWidth), at.y);
}

void FriendListView::viewWillAppear() {
    showHeaderTip(getLocalizedString("查看好友基本详情，删除好友，点击好友头像可以给他留言。").c_str(), 0);
}

void FriendListView::sendGetAll() {
    askForList("friend/all");
}

void FriendListView::onReply(int, JSONNode& root) {
    if (takeReply(root))
        return;
    removeAllItems();
    const JSONNode list = root.find("retData").find("userFriends");
    // The limit is read again from the session, but the count is the number of rows added, so the
    // label agrees with the list on screen.
    m_friendCountMax = getUserFriendsCountMax(TelCom::shared()->getUserInfo());
    m_friendCount = addRows(list, FriendRowMode::Delete, "friend/all userFriends");
    if (m_friendCount == 0)
        addPlaceholder("你还没有好友存在，请去添加好友界面添加好友吧！", 100);
    showCount();
}

void FriendListView::removeItem(NavigatorItem* item) {
    NavigatorView::removeItem(item);
    if (!m_countLabel || !dynamic_cast<FriendListItemView*>(item))
        return;
    // The placeholder does not count as a friend, so taking it away leaves the figure alone.
    m_friendCount = std::max(0, m_friendCount - 1);
    showCount();
}
