// Pages and rows of the social screens that go while their request runs (an
// alert closed them, a new menu scene replaced the old): each takes its own
// wait under the waiting indicator with it, so the indicator never stays up
// blocking every touch, and one going never takes it down under another that
// still waits.
#include <gtest/gtest.h>

#include <functional>

#include "common/popups/HLProgressHUD.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "social/AddFriendView.h"
#include "social/FriendListView.h"
#include "social/FriendRequestListViews.h"
#include "social/InputMsgBox.h"
#include "social/LeaveNoteView.h"
#include "social/NoteItemBox.h"
#include "social/SystemGiftListItemView.h"
#include "social/SystemGiftView.h"
#include "tests/social/GiftNotesFixture.h"

namespace {

using socialmail::GiftNotesScreenTest;

class WaitingIndicatorGLTest : public GiftNotesScreenTest {
protected:
    static HLProgressHUD* hud() { return HLProgressHUD::shared(); }
    static bool touchesOn() { return CCTouchDispatcher::sharedDispatcher()->isDispatchEvents(); }
    // The indicator closed and touches back, once its last second is over.
    ::testing::AssertionResult indicatorGone() {
        advance(1.5);
        if (hud()->isUp() || hud()->getWaitCount() != 0 || !touchesOn())
            return ::testing::AssertionFailure() << "up " << hud()->isUp() << ", waits "
                                                 << hud()->getWaitCount() << ", touches " << touchesOn();
        return ::testing::AssertionSuccess();
    }
    // A world with something in every list: a gift, an own note, a friend.
    void fillWorld() {
        makeQuietPlayer();
        befriend("900002");
        giveGift("coins", 100, "每日礼物", "", serverNow - 60);
        leaveNote("900002", "今天一起去打副本吧！", serverNow - 60);
        takeLogin();
        showMenus(kNavigatorTabShop);
    }
};

TEST_F(WaitingIndicatorGLTest, APageThatGoesBeforeItsReplyTakesItsWaitWithIt) {
    fillWorld();
    const struct {
        const char* page;
        std::function<NavigatorView*(NavigatorViewGroup*)> make;
    } cases[] = {
        {"gift box", [](NavigatorViewGroup* g) { return SystemGiftView::create(g); }},
        {"own board", [](NavigatorViewGroup* g) { return LeaveNoteView::create(g); }},
        {"friend's board", [](NavigatorViewGroup* g) { return LeaveNoteView::create(g, "900002"); }},
        {"friend list", [](NavigatorViewGroup* g) { return FriendListView::create(g); }},
        {"received requests", [](NavigatorViewGroup* g) { return ReceivedRequestListView::create(g); }},
        {"sent requests",
         [](NavigatorViewGroup* g) {
             SentRequestListView* page = SentRequestListView::create(g);
             page->viewDidAppear(); // it asks as it appears
             return page;
         }},
        {"recommendations",
         [](NavigatorViewGroup* g) {
             AddFriendView* page = AddFriendView::create(g);
             page->viewDidAppear();
             return page;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        CCPoolManager::sharedPoolManager()->push();
        NavigatorView* page = c.make(group());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(TelCom::shared()->getRequestCount(), 1u);
        EXPECT_TRUE(hud()->isUp());
        CCPoolManager::sharedPoolManager()->pop(); // the page goes before its reply
        EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
        EXPECT_TRUE(indicatorGone());
        EXPECT_TRUE(waitForReplies());
    }
}

TEST_F(WaitingIndicatorGLTest, ARowThatGoesBeforeItsReplyTakesItsWaitWithIt) {
    fillWorld();
    SystemGiftView* box = openPage<SystemGiftView>(&seamGiftBoxPage);
    ASSERT_NE(box, nullptr);
    std::vector<SystemGiftListItemView*> gifts = rowsOfType<SystemGiftListItemView>(box);
    ASSERT_EQ(gifts.size(), 1u);
    gifts[0]->retain();
    gifts[0]->onReceive(nullptr);
    ASSERT_TRUE(gifts[0]->isCollecting());
    box->removeItem(gifts[0]);
    gifts[0]->release();
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    EXPECT_TRUE(indicatorGone());

    box->goBack();
    ASSERT_TRUE(settleMenus());
    LeaveNoteView* board = openPage<LeaveNoteView>(&seamMessageBoardPage);
    ASSERT_NE(board, nullptr);
    std::vector<NoteItemBox*> notes = rowsOfType<NoteItemBox>(board);
    ASSERT_EQ(notes.size(), 1u);
    notes[0]->retain();
    notes[0]->onDeleteConfirmed(nullptr);
    ASSERT_TRUE(notes[0]->isDeleting());
    board->removeItem(notes[0]);
    notes[0]->release();
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    EXPECT_TRUE(indicatorGone());
    EXPECT_TRUE(waitForReplies());
}

// Another owner waits as well (a request of the header, say): the board
// going leaves the indicator up for it, and its end closes it.
TEST_F(WaitingIndicatorGLTest, OneOwnerGoingLeavesTheIndicatorToTheOther) {
    fillWorld();
    HLProgressHUD::Wait other;
    other.begin();
    CCPoolManager::sharedPoolManager()->push();
    ASSERT_NE(LeaveNoteView::create(group()), nullptr);
    EXPECT_EQ(hud()->getWaitCount(), 2);
    CCPoolManager::sharedPoolManager()->pop(); // the board goes before its reply
    EXPECT_EQ(hud()->getWaitCount(), 1);
    advance(1.5);
    EXPECT_TRUE(hud()->isUp()) << "the other still waits";
    EXPECT_FALSE(touchesOn());
    other.end();
    EXPECT_TRUE(indicatorGone());
    EXPECT_TRUE(waitForReplies());
}

} // namespace
