// The social lists against replies longer than their pages show: the board,
// the gift box, the friends and both request lists make rows for the first
// entries up to their bound and say once that the rest are left out.
#include <functional>
#include <string>

#include "social/FriendListView.h"
#include "social/FriendRequestListViews.h"
#include "social/LeaveNoteView.h"
#include "social/NoteItemBox.h"
#include "social/SystemGiftListItemView.h"
#include "social/SystemGiftView.h"
#include "tests/social/FriendsFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using friendscreens::FriendsScreenTest;

// Each case hands a page a made-up reply through its own onReply, counts the rows that come of it
// and reads the captured warnings. SetUp opens the hub first, because the pages are created in the
// navigator group that is current then. The helpers below build the reply text, and one table
// drives the same two checks over the five lists.
class ListBoundsGLTest : public FriendsScreenTest {
protected:
    void SetUp() override {
        FriendsScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the hub would be opened on a half-made fixture.
        if (HasFatalFailure())
            return;
        openHub();
    }
    // A page made for one reply and released after it.
    template <class Page> size_t rowsAfter(Page* page, const std::string& retData) {
        EXPECT_NE(page, nullptr);
        if (!page)
            return 0;
        // Holds the page through the wait and the reply, since nothing here adds it to a parent
        // that would keep it.
        page->retain();
        EXPECT_TRUE(waitForReplies()); // the page's own request first
        // Rows from the real reply would otherwise be added to the count.
        page->removeAllItems();
        // retData goes in as raw text, so it must be a complete JSON value. Text that doesn't
        // parse becomes an empty node, and the row count then fails.
        JSONNode root = JSONNode::parse(R"({"retCode":0,"retData":)" + retData + "}").value_or(JSONNode());
        page->onReply(0, root);
        size_t rows = 0;
        // A row of one of the three kinds adds 1 and any other row, such as a placeholder, adds 0.
        for (NavigatorItem* row : rowsOf(page))
            rows += dynamic_cast<NoteItemBox*>(row) || dynamic_cast<SystemGiftListItemView*>(row) ||
                    dynamic_cast<FriendListItemView*>(row);
        page->release();
        return rows;
    }
    // n entries, each made by `entry` from its number.
    static std::string entries(int n, const std::function<std::string(int)>& entry) {
        std::string list = "[";
        // The comma goes before each entry but the first, so n = 0 gives "[]".
        for (int i = 0; i < n; ++i)
            list += (i ? "," : "") + entry(i);
        return list + "]";
    }
};

// The id counts from 1 and the body from 0: note(0) has id "1" and body "note 0".
std::string note(int i) {
    return R"({"id":")" + std::to_string(i + 1) + R"(","body":"note )" + std::to_string(i) + R"("})";
}
std::string gift(int i) {
    return R"({"id":)" + std::to_string(i + 1) + R"(,"giftType":"coins","val":1,"title":"t","text":"w"})";
}
std::string player(int i) {
    return R"({"UID":")" + std::to_string(800000 + i) + R"(","userInfo_Nick":"p"})";
}

TEST_F(ListBoundsGLTest, EachListShowsItsBoundAndSaysOnceThatTheRestAreLeftOut) {
    NavigatorViewGroup* group = Navigator::shared()->currentGroup();
    const struct Case {
        const char* list;
        int bound;
        std::function<size_t(int)> rows; // the rows a reply of n entries makes
    } cases[] = {
        {"notes", LeaveNoteView::kPageLength,
         [&](int n) {
             return rowsAfter(LeaveNoteView::create(group),
                              R"({"notesData":{"result_data":)" + entries(n, note) + "}}");
         }},
        {"gifts", SystemGiftView::kShownGifts,
         [&](int n) {
             return rowsAfter(SystemGiftView::create(group),
                              R"({"giftsData":{"result_data":)" + entries(n, gift) + "}}");
         }},
        {"userFriends", FriendListPage::kShownPlayers,
         [&](int n) {
             return rowsAfter(FriendListView::create(group), R"({"userFriends":)" + entries(n, player) + "}");
         }},
        {"inviters", FriendListPage::kShownPlayers,
         [&](int n) {
             return rowsAfter(ReceivedRequestListView::create(group),
                              R"({"lst":)" + entries(n, player) + "}");
         }},
        {"invitees", FriendListPage::kShownPlayers,
         [&](int n) {
             return rowsAfter(SentRequestListView::create(group), R"({"lst":)" + entries(n, player) + "}");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The warning's wording is matched literally, so changing it in the lists means changing
        // it here.
        const std::string saying = "the first " + std::to_string(c.bound) + " are read";
        {
            // A reply of exactly the bound must stay silent. The block ends this capture before
            // the next one begins.
            LogCapture log;
            EXPECT_EQ(c.rows(c.bound), static_cast<size_t>(c.bound));
            EXPECT_EQ(log.count(CCLogLevel::Warning, saying), 0u);
        }
        LogCapture log;
        EXPECT_EQ(c.rows(c.bound + 3), static_cast<size_t>(c.bound));
        EXPECT_EQ(log.count(CCLogLevel::Warning, saying), 1u) << log.text();
        // Ties the single warning to this list by its name.
        EXPECT_EQ(log.count(CCLogLevel::Warning, c.list), 1u);
    }
}

} // namespace
