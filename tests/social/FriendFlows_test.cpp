// The friend flows against the local game server: a request to a recommended
// player waits in the sent list until the player's next login brings its
// answer; requests received are accepted and refused, the counter following
// the server; a friend removed; the friend limit refusing; replies handled by
// the request that asked; a page gone cancels its request.
#include "common/popups/HLProgressHUD.h"
#include "engine/support/CCAutoreleasePool.h"
#include "social/LeaveNoteView.h"
#include "social/AddFriendView.h"
#include "social/FLItemWithInput.h"
#include "social/FriendListView.h"
#include "social/FriendRequestListViews.h"
#include "tests/social/FriendsFixture.h"

namespace {

using friendscreens::FriendsScreenTest;

class FriendFlowsGLTest : public FriendsScreenTest {
protected:
    // Goes back one page only, so it suits a page opened straight from the hub. The ASSERTs end
    // this helper, not the test that calls it.
    void backToHub() {
        topPage()->goBack();
        ASSERT_TRUE(settleMenus());
        ASSERT_NE(topPageAs<SocialMainView>(), nullptr);
    }
    bool hasText(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Needs no WHERE because the fixture makes a single player.
    long long playerId() { return count("SELECT id FROM players"); }
};

TEST_F(FriendFlowsGLTest, ARecommendedPlayerAskedWaitsInTheSentListUntilTheNextLogin) {
    openHub();
    NavigatorView* page = openFromHub(0);
    FriendListItemView* chosen = nullptr;
    // The rule decides from the two ids whether this player says yes. The test picks a row that
    // will, because a refusing player would not turn up in the friend list checked at the end.
    for (FriendListItemView* row : friendRowsOf(page))
        if (GameWorld::simAcceptsRequest(16, playerId(), row->getRecord()->record.find("UID").asString())) {
            chosen = row;
            break;
        }
    ASSERT_NE(chosen, nullptr);
    const std::string uid = chosen->getRecord()->record.find("UID").asString();
    tap(buttonOf(chosen));
    EXPECT_TRUE(hasText(boxTexts(), "确定要向他发送好友申请吗？"));
    // Button 0 confirms the question, which sends the request. The wait inside pressBox lets the
    // result box come up before its texts are read.
    pressBox();
    EXPECT_TRUE(hasText(boxTexts(), "好友申请已发送"));
    EXPECT_EQ(rowOf(page, uid), chosen); // until its box is closed
    pressBox();
    EXPECT_EQ(rowOf(page, uid), nullptr);
    backToHub();

    NavigatorView* sent = openFromHub(3);
    ASSERT_NE(rowOf(sent, uid), nullptr);
    backToHub();
    // The fixture's lambda hands serverNow to the server as its clock, so this moves server time
    // on by 120 seconds without any waiting.
    serverNow += 120; // away, then back: the answer comes with the login
    ASSERT_EQ(act("user/login").retCode, 0);
    NavigatorView* friends = openFromHub(1);
    EXPECT_NE(rowOf(friends, uid), nullptr);
    backToHub();
    // The answered request has left the sent list; the player now stands among the friends
    // instead.
    EXPECT_TRUE(friendRowsOf(openFromHub(3)).empty());
}

TEST_F(FriendFlowsGLTest, RequestsReceivedAreAcceptedAndRefusedAndTheBadgeFollowsTheServer) {
    // Both invitations go in before openHub, because the badge's number comes from the login reply
    // taken there.
    invitedBy("900004");
    invitedBy("900007");
    SocialMainView* hub = openHub();
    EXPECT_EQ(hub->getRequestBadge()->getText(), "2");
    NavigatorView* page = openFromHub(2);
    ASSERT_EQ(friendRowsOf(page).size(), 2u);

    // The name in the result box and the friends row counted further down tie this first row to
    // 900004.
    tap(buttonOf(friendRowsOf(page)[0]));
    EXPECT_TRUE(hasText(boxTexts(), "确定要与他建立好友关系吗？"));
    EXPECT_EQ(TelCom::shared()->getFriendInviterCount(), 2); // nothing answered yet
    pressBox(0);
    EXPECT_TRUE(hasText(boxTexts(), "已与圣光守护建立好友关系，请到好友列表中确认！"));
    EXPECT_EQ(TelCom::shared()->getFriendInviterCount(), 1);
    pressBox();
    ASSERT_EQ(friendRowsOf(page).size(), 1u);

    tap(buttonOf(friendRowsOf(page)[0]));
    // Refusing takes two steps: button 1 only brings up a second question, so the counter stays at
    // 1 until button 0 of that question is pressed.
    pressBox(1); // "拒绝"
    EXPECT_TRUE(hasText(boxTexts(), "是否拒绝该申请？\n对方不会知道该申请被拒绝。"));
    EXPECT_EQ(TelCom::shared()->getFriendInviterCount(), 1);
    pressBox(0);
    EXPECT_TRUE(hasText(boxTexts(), "拒绝该条好友请求成功！"));
    EXPECT_EQ(TelCom::shared()->getFriendInviterCount(), 0);
    pressBox();
    EXPECT_TRUE(friendRowsOf(page).empty());
    EXPECT_NE(findLabel("还没有任何玩家向你发起好友请求！"), nullptr);
    // The accepted player is now a friend, and both requests, whichever way they were answered,
    // are gone from the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM friends WHERE friend_uid = '900004'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM friend_requests"), 0);

    // The hub object stayed below the pages all along. With the counter at 0 it hides the badge on
    // return and does not show a "0".
    backToHub();
    EXPECT_FALSE(hub->getRequestBadge()->getIsVisible());
}

TEST_F(FriendFlowsGLTest, AnAnswerThatNeverReachedTheServerKeepsTheRowAndTheCounter) {
    invitedBy("900004");
    openHub();
    NavigatorView* page = openFromHub(2);
    ASSERT_EQ(friendRowsOf(page).size(), 1u);
    // Done after the page has its row, so the list loads normally and only the answer to the
    // request fails.
    http.reset(); // the server is gone
    tap(buttonOf(friendRowsOf(page)[0]));
    pressBox(0);
    EXPECT_TRUE(hasText(boxTexts(), "网络错误"));
    pressBox();
    // With the error box closed, counter and row stand as before, so the request can still be
    // answered.
    EXPECT_EQ(TelCom::shared()->getFriendInviterCount(), 1);
    EXPECT_EQ(friendRowsOf(page).size(), 1u);
}

TEST_F(FriendFlowsGLTest, AFriendRemovedLeavesTheListAndLowersTheCount) {
    befriend("900002");
    befriend("900003");
    openHub();
    // openFromHub returns the base page type. The cast gives access to the count label and yields
    // null if the row opened some other page.
    auto* page = dynamic_cast<FriendListView*>(openFromHub(1));
    ASSERT_NE(page, nullptr);
    // Two friends of at most 20. After the removal the label, the session's user info and the
    // friends table must all agree on 1.
    EXPECT_EQ(page->getCountLabel()->getString(), std::string("2/20"));
    tap(buttonOf(rowOf(page, "900002")));
    EXPECT_TRUE(hasText(boxTexts(), "确定要与他解除好友关系吗？"));
    pressBox(0);
    EXPECT_TRUE(hasText(boxTexts(), "深海之歌已从你的好友列表中移除"));
    EXPECT_TRUE(hasText(boxTexts(), "好友关系已解除"));
    pressBox();
    EXPECT_EQ(rowOf(page, "900002"), nullptr);
    EXPECT_EQ(page->getCountLabel()->getString(), std::string("1/20"));
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_friendsCount").asInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM friends"), 1);
}

TEST_F(FriendFlowsGLTest, TheFriendLimitRefusesARequestAndTheRowStillLeaves) {
    // One friend against a limit of 1 means the list is full before the request is sent.
    befriend("900030");
    sql("UPDATE players SET friends_max = 1");
    openHub();
    NavigatorView* page = openFromHub(0);
    std::vector<FriendListItemView*> rows = friendRowsOf(page);
    ASSERT_FALSE(rows.empty());
    const std::string uid = rows[0]->getRecord()->record.find("UID").asString();
    tap(buttonOf(rows[0]));
    pressBox(0);
    EXPECT_TRUE(hasText(boxTexts(), "好友申请发送失败"));
    EXPECT_TRUE(hasText(boxTexts(), "自己好友数已达到上限"));
    pressBox();
    // The row goes when the box is closed, after a refusal just as after a success, although no
    // request was stored.
    EXPECT_EQ(rowOf(page, uid), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM friend_requests"), 0);
}

TEST_F(FriendFlowsGLTest, RecommendationsArrivingDuringASearchStayOutOfIt) {
    openHub();
    auto* page = dynamic_cast<AddFriendView*>(openFromHub(0));
    ASSERT_NE(page, nullptr);
    // Taps on the criteria go round in a ring: recommended, ID search, nickname search,
    // recommended. This tap and the two at the end make one full round.
    page->onCriteriaTap(); // ID search
    ASSERT_TRUE(settleMenus());
    // Called by hand so that recommendations come in while ID search is on the page; none of them
    // may become a row there.
    page->viewDidAppear(); // as when the player comes back to the page
    ASSERT_TRUE(settleMenus());
    EXPECT_TRUE(friendRowsOf(page).empty());
    EXPECT_EQ(page->itemCount(), 2); // the input row and its hint
    page->onCriteriaTap();
    page->onCriteriaTap(); // recommended again: the kept rows, no request
    // Read straight after the taps with no wait between, so a count of 0 shows that the ten rows
    // came from what the page had kept.
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    EXPECT_EQ(friendRowsOf(page).size(), 10u);
}

TEST_F(FriendFlowsGLTest, ASearchForNothingShowsTheFailureAndPlaysItsSound) {
    openHub();
    auto* page = dynamic_cast<AddFriendView*>(openFromHub(0));
    ASSERT_NE(page, nullptr);
    page->onCriteriaTap();
    page->onCriteriaTap(); // nickname search
    ASSERT_TRUE(settleMenus());
    struct Case {
        std::string typed;
        const char* box;
        bool asks;
    };
    // 深海 is only the beginning of the nickname 深海之歌, so finding nobody for it means that part of a
    // name is not enough.
    const Case cases[] = {
        {"", "没有符合搜索条件的玩家！", false},
        {"一二三四五六七八九十一二三四五六七", "没有符合搜索条件的玩家！", false}, // longer than any nickname
        {"深海", "搜索失败！没有符合搜索条件的玩家！", true},
    };
    for (const Case& c : cases) {
        page->onSearchSubmit(c.typed);
        // Must be read before settleMenus, while a request that was sent is still open. The empty
        // and the overlong text are turned down on the page and count 0; only the third goes to
        // the server and counts 1.
        EXPECT_EQ(TelCom::shared()->getRequestCount(), c.asks ? 1u : 0u) << c.typed;
        ASSERT_TRUE(settleMenus());
        EXPECT_TRUE(hasText(boxTexts(), c.box)) << c.typed;
        pressBox();
    }
    EXPECT_EQ(page->itemCount(), 1); // the input row alone
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), "effect 14.mp3"), sounds().end());
}

TEST_F(FriendFlowsGLTest, TheLeaderCardsMessageButtonOpensTheFriendsBoard) {
    befriend("900002");
    openHub();
    NavigatorView* page = openFromHub(1);
    FriendListItemView* row = rowOf(page, "900002");
    ASSERT_NE(row, nullptr);
    Cardsprite* card = findNodeOfType<Cardsprite>(row);
    ASSERT_NE(card, nullptr);
    // The picture opens the leader card, and the clock has to run on before its labels can be
    // found. The same holds for the board after the second tap.
    tap(card);
    advance(1.0);
    CCNode* message = findLabel("留言");
    ASSERT_NE(message, nullptr);
    tap(message);
    advance(1.0);
    auto* board = dynamic_cast<LeaveNoteView*>(topPage());
    ASSERT_NE(board, nullptr) << "the friend's message board";
    EXPECT_EQ(board->getBoardOwner(), "900002");
    EXPECT_FALSE(board->isOwnBoard());
}

TEST_F(FriendFlowsGLTest, APageThatGoesBeforeItsReplyCancelsTheRequest) {
    openHub();
    // create returns an autoreleased page. With a pool of its own, popped after the retain, the
    // pool's hold on it ends at once, so the release further down is the last one and destroys the
    // page.
    CCPoolManager::sharedPoolManager()->push();
    FriendListView* page = FriendListView::create(Navigator::shared()->currentGroup());
    ASSERT_NE(page, nullptr);
    page->retain();
    CCPoolManager::sharedPoolManager()->pop(); // only the test holds it now
    // The request starts when the page is created; it does not need to be pushed first.
    EXPECT_TRUE(page->isWaitingForReply());
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 1u);
    page->release(); // gone, as an alert's OK takes a page away
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    ASSERT_TRUE(settleMenus());
    // The progress HUD has to go along with the cancelled request, since no reply will come to
    // close it.
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
}

} // namespace
