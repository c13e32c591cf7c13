// The friend screens' frames against the local game server: the hub with its
// badges, the friend list full and empty, both request lists (review and
// cancel rows), the recommendations and a search result (add rows).
#include "social/AddFriendView.h"
#include "social/FLItemWithInput.h"
#include "social/FriendListView.h"
#include "tests/social/FriendsFixture.h"

namespace {

using friendscreens::FriendsScreenTest;

class FriendPagesGLTest : public FriendsScreenTest {
protected:
    // Where the gold rim down the screen's right side begins, in points.
    static constexpr float kRimInnerEdge = 309;
};

TEST_F(FriendPagesGLTest, TheHubShowsItsSixRowsAndThreeBadges) {
    for (const char* uid : {"900001", "900002", "900003"})
        invitedBy(uid);
    // Both must be set before openHub, where the login puts them in place of the server's counts.
    // 21 is the lowest number that the badge shortens to "20+".
    giftsWaiting = 35;
    notesUnread = 21;
    SocialMainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getRequestBadge()->getText(), "3");
    EXPECT_EQ(hub->getNoteBadge()->getText(), "20+");
    replayTip("健全的社交系统是游戏必不可少的组成部分");
    EXPECT_TRUE(expectFrame("social/hub"));
    // The gift and message rows below.
    drag(CCPoint(160, 150), CCPoint(160, 350));
    advance(1.0);
    // The drag and the second of clock time moved the tip's marquee on, so it is started again for
    // the second frame.
    replayTip("健全的社交系统是游戏必不可少的组成部分");
    EXPECT_TRUE(expectFrame("social/hub_lower_rows"));
}

TEST_F(FriendPagesGLTest, TheFriendListShowsDeleteRowsAndTheCount) {
    for (const char* uid : {"900002", "900003", "900005"})
        befriend(uid);
    openHub();
    auto* page = dynamic_cast<FriendListView*>(openFromHub(1));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(friendRowsOf(page).size(), 3u);
    EXPECT_EQ(page->getCountLabel()->getString(), std::string("3/20"));
    replayTip("查看好友基本详情，删除好友，点击好友头像可以给他留言。");
    EXPECT_TRUE(expectFrame("social/friend_list"));
}

TEST_F(FriendPagesGLTest, TheCountStandsClearOfTheScreensRightRim) {
    // "0/20" and a count of two digits in Helvetica-Bold 30 (DejaVu Sans Bold).
    for (int friends : {0, 12}) {
        SCOPED_TRACE(friends);
        // The first pass adds nobody, so the twelve of the second pass, 900001 to 900012, are all
        // the friends there are and the label reads "12/20".
        for (int i = 1; i <= friends; ++i)
            befriend(std::to_string(900000 + i));
        // Each pass logs in again and opens a new hub, so the friends just added are in what the
        // page shows.
        openHub();
        auto* page = dynamic_cast<FriendListView*>(openFromHub(1));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->getCountLabel()->getString(), std::to_string(friends) + "/20");
        const CCRect count = screenRect(page->getCountLabel());
        // The label's right edge may reach 309 - 3 = 306 points at most, which leaves a gap of 3
        // points before the rim.
        EXPECT_LE(count.origin.x + count.size.width, kRimInnerEdge - 3);
        page->goBack();
        ASSERT_TRUE(settleMenus());
    }
}

TEST_F(FriendPagesGLTest, AnEmptyFriendListShowsItsPlaceholder) {
    openHub();
    NavigatorView* page = openFromHub(1);
    ASSERT_NE(page, nullptr);
    // friendRowsOf picks out friend rows alone, so the placeholder, which is also an item of the
    // page, does not count here.
    EXPECT_TRUE(friendRowsOf(page).empty());
    EXPECT_NE(findLabel("你还没有好友存在，请去添加好友界面添加好友吧！"), nullptr);
    replayTip("查看好友基本详情，删除好友，点击好友头像可以给他留言。");
    EXPECT_TRUE(expectFrame("social/friend_list_empty"));
}

TEST_F(FriendPagesGLTest, TheRequestListsShowReviewAndCancelRows) {
    invitedBy("900004");
    invitedBy("900007");
    // The sent request is made by the server's own act, unlike the received ones, which are
    // written into the table. Status 0 means the server took it.
    ASSERT_EQ(act("friend/add", R"({"frduid":"900008"})").retData.find("status").asInt(), 0);
    openHub();
    NavigatorView* received = openFromHub(2);
    EXPECT_EQ(nicknamesOf(received), (std::vector<std::string>{"圣光守护", "蓝色海豚"}));
    replayTip("查看其他玩家向你发起的好友请求；拒绝或者接受。");
    EXPECT_TRUE(expectFrame("social/requests_received"));
    // openFromHub taps a row of whatever page is on top, so the hub has to be back there before
    // the next list is opened.
    received->goBack();
    ASSERT_TRUE(settleMenus());
    NavigatorView* sent = openFromHub(3);
    EXPECT_EQ(nicknamesOf(sent), std::vector<std::string>{"闪电侠客"});
    replayTip("查看并确认你都向哪些玩家发起了好友申请。");
    EXPECT_TRUE(expectFrame("social/requests_sent"));
}

TEST_F(FriendPagesGLTest, TheAddPageShowsRecommendationsThenASearchResult) {
    openHub();
    auto* page = dynamic_cast<AddFriendView*>(openFromHub(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(friendRowsOf(page).size(), 10u);
    replayTip("健全的社交系统是游戏必不可少的组成部分");
    EXPECT_TRUE(expectFrame("social/add_recommended"));
    // The criteria button stands under the mode's name at the upper right.
    tap(static_cast<CCNode*>(page->getModeLabel()));
    ASSERT_TRUE(settleMenus());
    // The mode is checked after each tap, so a tap that missed the button fails here and not later
    // as a puzzling search result.
    EXPECT_EQ(page->getMode(), AddFriendMode::ById);
    tap(static_cast<CCNode*>(page->getModeLabel()));
    ASSERT_TRUE(settleMenus());
    ASSERT_EQ(page->getMode(), AddFriendMode::ByNick);
    tap(static_cast<CCNode*>(page->getInputRow()->getTextField()));
    // The newline acts as Return and submits the search. The field had to be tapped first to take
    // the keyboard.
    type("深海之歌\n");
    ASSERT_TRUE(settleMenus());
    // The search result takes the place of the ten recommendations; it is not added below them.
    EXPECT_EQ(nicknamesOf(page), std::vector<std::string>{"深海之歌"});
    replayTip("请正确输入想要查询的玩家昵称进行精确的查找");
    EXPECT_TRUE(expectFrame("social/search_result"));
}

} // namespace
