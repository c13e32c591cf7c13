// The friend row and the list pages against broken and doubled lists: one
// row per player, an entry that is no player skipped, a player missing its
// members shown with empty texts, zeros and the fire background, a list that
// is no list read as empty; the row modes and their buttons.
#include "social/FriendListView.h"
#include "social/FriendRequestListViews.h"
#include "tests/social/FriendsFixture.h"

namespace {

using friendscreens::FriendsScreenTest;

class FriendRowsGLTest : public FriendsScreenTest {
protected:
    void SetUp() override {
        FriendsScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        openHub();
    }
    void TearDown() override {
        for (CCObject* page : held)
            page->release();
        held.clear();
        FriendsScreenTest::TearDown();
    }
    // A page made for the test and not pushed: the test holds it.
    template <class Page> Page* keep(Page* page) {
        EXPECT_NE(page, nullptr);
        if (page) {
            page->retain();
            held.push_back(page);
        }
        return page;
    }
    std::vector<CCObject*> held;
    JSONNode reply(const std::string& retData) {
        std::optional<JSONNode> node = JSONNode::parse(R"({"retCode":0,"retData":)" + retData + "}");
        EXPECT_TRUE(node.has_value()) << retData;
        return node.value_or(JSONNode());
    }
    JSONNode player(const std::string& uid) {
        return act("friend/search", R"({"UID":")" + uid + R"(","num":1})").retData.find("lst").at(0);
    }
};

TEST_F(FriendRowsGLTest, EachModeHasItsButtonAndOtherModesNone) {
    const JSONNode record = player("900002");
    const struct {
        int mode;
        const char* text;
    } cases[] = {{0, "添加"}, {1, "删除"}, {2, "查看"}, {3, "Cancel"}, {4, nullptr}};
    for (const auto& c : cases) {
        FriendListItemView* row = FriendListItemView::createWithJson(c.mode, record, topPage());
        ASSERT_NE(row, nullptr);
        CCMenuItemBT* button = buttonOf(row);
        if (!c.text) {
            EXPECT_EQ(button, nullptr);
            continue;
        }
        ASSERT_NE(button, nullptr) << c.mode;
        EXPECT_EQ(textsOf(button), std::vector<std::string>{c.text});
    }
    for (int element : {0, 1, 6})
        EXPECT_STREQ(FriendListItemView::backgroundFrameName(element), "public_friend_frie_bg.png");
    EXPECT_STREQ(FriendListItemView::backgroundFrameName(2), "public_friend_water_bg.png");
}

TEST_F(FriendRowsGLTest, AListHoldingAPlayerTwiceShowsOneRow) {
    SentRequestListView* page = keep(SentRequestListView::create(Navigator::shared()->currentGroup()));
    ASSERT_NE(page, nullptr);
    const std::string a = player("900002").write();
    const std::string b = player("900003").write();
    JSONNode root = reply(R"({"lst":[)" + a + "," + b + "," + a + R"(,7,"x"]})");
    page->onReply(0, root);
    EXPECT_EQ(nicknamesOf(page), (std::vector<std::string>{"深海之歌", "雷霆万钧"}));
    page->onReply(0, root); // asked again on its next appearance
    EXPECT_EQ(friendRowsOf(page).size(), 2u);
}

TEST_F(FriendRowsGLTest, APlayerMissingItsMembersShowsEmptyTextsAndNoCard) {
    ReceivedRequestListView* page =
        keep(ReceivedRequestListView::create(Navigator::shared()->currentGroup()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settleMenus());
    JSONNode root = reply(R"({"lst":[{"UID":"900009","userInfo_headImg":{"cardData":{"attrNo":2}}}]})");
    page->onReply(0, root);
    std::vector<FriendListItemView*> rows = friendRowsOf(page);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(findNodeOfType<Cardsprite>(rows[0]), nullptr); // fewer than 2 members: no picture
    std::vector<std::string> texts = textsOf(rows[0]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "游戏LV: 0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), " 0/0"), texts.end());
}

TEST_F(FriendRowsGLTest, AListThatIsNoListReadsAsEmpty) {
    FriendListView* friends = keep(FriendListView::create(Navigator::shared()->currentGroup()));
    ASSERT_TRUE(settleMenus());
    JSONNode notAList = reply(R"({"userFriends":"nobody"})");
    friends->onReply(0, notAList);
    EXPECT_TRUE(friendRowsOf(friends).empty());
    EXPECT_EQ(friends->getCountLabel()->getString(), std::string("0/20"));
    EXPECT_EQ(rowsOf(friends).size(), 1u); // the placeholder
    // Removing what is no friend row never moves the count below 0.
    friends->removeItem(rowsOf(friends)[0]);
    EXPECT_EQ(friends->getCountLabel()->getString(), std::string("0/20"));

    SentRequestListView* sent = keep(SentRequestListView::create(Navigator::shared()->currentGroup()));
    JSONNode noList = reply(R"({"lst":{}})");
    sent->onReply(0, noList);
    EXPECT_EQ(rowsOf(sent).size(), 1u);
}

TEST_F(FriendRowsGLTest, BadgesShowUpToTwentyThenTwentyPlus) {
    EXPECT_EQ(SocialMainView::badgeText(0), "0");
    EXPECT_EQ(SocialMainView::badgeText(20), "20");
    EXPECT_EQ(SocialMainView::badgeText(21), "20+");
    EXPECT_EQ(SocialMainView::badgeText(350), "20+");
}

} // namespace
