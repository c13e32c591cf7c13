// The message boards against the game server: the own board (read on
// opening, its notes deletable), a friend's board written on and read again
// after a relaunch, the input row's width rule and its long text, the
// placeholders, the keyboard blocking the rows, and notes that lack parts.
#include <gtest/gtest.h>

#include <memory>

#include "cards/CardOverview.h"
#include "common/cards/Cardsprite.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/support/CCArray.h"
#include "engine/textinput/CCTextFieldTTF.h"
#include "social/InputMsgBox.h"
#include "social/LeaveNoteView.h"
#include "social/NoDataItem.h"
#include "social/NoteItemBox.h"
#include "tests/social/GiftNotesFixture.h"

namespace {

using socialmail::GiftNotesScreenTest;

constexpr long long kDay = 86400;
constexpr const char* kOwnEmpty = "很遗憾，你还没有收到任何留言记录哦！";
constexpr const char* kFriendEmpty = "该玩家还没有收到任何留言记录哦！马上行动，争取第一个给他发送留言吧！";

class LeaveNoteViewGLTest : public GiftNotesScreenTest {
protected:
    LeaveNoteView* openOwnBoard() { return openPage<LeaveNoteView>(&seamMessageBoardPage); }
    // Creates the page directly, since the seam used above takes no uid. When no page can be made
    // it notes a failure and returns null, so callers assert on the result before using it.
    LeaveNoteView* openBoardOf(const std::string& uid) {
        takeLogin();
        showMenus(kNavigatorTabShop);
        LeaveNoteView* page = LeaveNoteView::create(group(), uid);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    std::vector<NoteItemBox*> notes(LeaveNoteView* page) { return rowsOfType<NoteItemBox>(page); }
    // Reads the texts from the notes the rows hold, not from their labels, in the order the rows
    // stand on the page.
    std::vector<std::string> bodies(LeaveNoteView* page) {
        std::vector<std::string> out;
        for (NoteItemBox* row : notes(page))
            out.push_back(row->getNote().find("body").asString());
        return out;
    }
    // Gives the text only when there is exactly one placeholder. A match with a real text
    // therefore also proves that it is not doubled, while an empty result can mean none or
    // several.
    std::string placeholder(LeaveNoteView* page) {
        std::vector<NoDataItem*> items = rowsOfType<NoDataItem>(page);
        return items.size() == 1 ? items[0]->getText() : std::string();
    }
    // Taps the input box, types, and (with send) presses Return.
    void write(LeaveNoteView* page, const std::string& text, bool send) {
        // With send false the keyboard stays open and the text unsent, and a later type("\n")
        // sends it. Tests pass an empty text just to open the keyboard.
        ASSERT_NE(page->getInputBox(), nullptr);
        tap(page->getInputBox());
        ASSERT_TRUE(page->getInputBox()->isEditing());
        type(text);
        if (send) {
            type("\n");
            EXPECT_TRUE(settleMenus());
        }
    }
    // Goes the player's way: the delete button, then the question, which needs half a second of
    // clock time to come up, then its first button. The board drops the row, so callers must fetch
    // the rows again afterwards.
    void deleteNote(NoteItemBox* row) {
        CCMenuItemImage* remove = findNodeOfType<CCMenuItemImage>(row);
        ASSERT_NE(remove, nullptr);
        tap(remove);
        advance(0.5);
        ASSERT_EQ(queuedAlertTexts().size(), 3u) << "the question, OK and Cancel";
        pressQueuedAlertButton();
        EXPECT_TRUE(settleMenus());
    }
    // Searches depth first, the root included, and returns the first label whose whole text equals
    // the one given, or null. A label that merely contains the text does not match.
    static CCNode* labelUnder(CCNode* root, const std::string& text) {
        if (auto* label = dynamic_cast<CCLabelTTF*>(root); label && text == label->getString())
            return label;
        // A node that never had a child may have no array at all, hence the check before the loop.
        if (CCArray* children = root->getChildren())
            for (CCObject* child : *children)
                if (CCNode* found = labelUnder(static_cast<CCNode*>(child), text))
                    return found;
        return nullptr;
    }
    // Takes the uid from the shipped content by position, so the tests depend on no particular
    // uid.
    std::string sim(size_t i) { return gametest::shippedContent().players.at(i).uid; }
};

TEST_F(LeaveNoteViewGLTest, TheOwnBoardShowsItsNotesNewestFirstAndReadsThem) {
    makeQuietPlayer();
    // The older note is put in first. Plain insertion order would show it on top, so finding
    // sim(1) in the first row proves the sorting by time.
    leaveNote(sim(0), "今天一起去打副本吧！", serverNow - 3 * kDay);
    leaveNote(sim(1), "谢谢你借我的幻兽，帮了大忙！这次的副本真是太难了，没有你的帮助我肯定打不过去。",
              serverNow - kDay);
    TelCom::shared()->setNoteCount(2);
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isOwnBoard());
    ASSERT_EQ(notes(board).size(), 2u);
    EXPECT_EQ(notes(board)[0]->getNote().find("fromUserId").asString(), sim(1));
    EXPECT_EQ(placeholder(board), "");
    // Opening the own board reads the notes on both sides: the session's counter drops to 0 and no
    // note stays unread in the table.
    EXPECT_EQ(TelCom::shared()->getNoteCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE unread = 1"), 0);
    EXPECT_EQ(rowsOf(board).front(), board->getInputBox()) << "the input row on top";
    replayTip("及时关注好友的最新状态，与好友一起分享游戏中快乐吧。");
    EXPECT_TRUE(expectFrame("social/board_own"));
}

TEST_F(LeaveNoteViewGLTest, EmptyBoardsShowTheirOwnPlaceholder) {
    makeQuietPlayer();
    befriend(sim(0));
    leaveNote(sim(1), "未读", serverNow - kDay, sim(1)); // on another's board: not the player's to read
    LeaveNoteView* other = openBoardOf(sim(0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(placeholder(other), kFriendEmpty);
    // This one lies on the player's own board and is unread. A row written straight into the table
    // does not reach the session, so the counter is set by hand to match.
    leaveNote(sim(1), "未读", serverNow - kDay);
    TelCom::shared()->setNoteCount(1);
    // Pushed onto the menus already open, without the new login that openBoardOf makes, so the
    // board meets the counter just set.
    other = LeaveNoteView::create(group(), sim(0));
    other->push();
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(TelCom::shared()->getNoteCount(), 1) << "a friend's board leaves the unread note alone";

    // The notes are gone but the counter still says 1. Opening the own board brings it to 0 even
    // with nothing left to read.
    sql("DELETE FROM notes");
    LeaveNoteView* own = LeaveNoteView::create(group());
    own->push();
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(placeholder(own), kOwnEmpty);
    EXPECT_EQ(TelCom::shared()->getNoteCount(), 0);
}

TEST_F(LeaveNoteViewGLTest, ANoteOnAFriendsBoardStaysThereAfterARelaunch) {
    makeQuietPlayer();
    befriend(sim(2));
    LeaveNoteView* board = openBoardOf(sim(2));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(placeholder(board), kFriendEmpty);
    write(board, "Hello friend", true);
    // A sent note leaves the field empty and the keyboard closed, and its row appears at once,
    // without the board being opened again.
    EXPECT_FALSE(board->getInputBox()->isEditing());
    EXPECT_STREQ(board->getInputBox()->getTextField()->getString(), "");
    EXPECT_EQ(bodies(board), std::vector<std::string>{"Hello friend"});
    EXPECT_EQ(rowsOf(board).at(1), notes(board)[0]) << "under the input row";
    EXPECT_EQ(placeholder(board), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE board_uid = '" + sim(2) + "'"), 1);
    replayTip("及时关注好友的最新状态，与好友一起分享游戏中快乐吧。");
    EXPECT_TRUE(expectFrame("social/board_friend"));

    // A relaunch: a new session, the board opened again.
    relaunch();
    // The page and its rows are new, so the text can only come from what the server kept.
    LeaveNoteView* again = openBoardOf(sim(2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bodies(again), std::vector<std::string>{"Hello friend"});
    // It is the button's parent that is hidden. The button itself is still found in the tree, so
    // visibility is read one level up.
    EXPECT_FALSE(findNodeOfType<CCMenuItemImage>(notes(again)[0])->getParent()->getIsVisible())
        << "no deleting on another's board";
}

TEST_F(LeaveNoteViewGLTest, ReturnOnAnEmptyFieldOnlyClosesTheKeyboard) {
    makeQuietPlayer();
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    // Types nothing but Return. The count of 0 below shows that the board sent no empty note.
    write(board, "", true);
    EXPECT_FALSE(board->getInputBox()->isEditing());
    EXPECT_FALSE(board->getInputBox()->getTextField()->isAttachedWithIME());
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 0);
    EXPECT_EQ(placeholder(board), kOwnEmpty);
}

TEST_F(LeaveNoteViewGLTest, TheWidthRule) {
    // The cases fit a width in which a Latin letter counts 1 and a Chinese character 2. An
    // insertion is judged by the width already there, which must be below 70: 69 letters take one
    // more, 70 do not.
    const std::string latin69(69, 'a'), latin70(70, 'a');
    std::string chinese35;
    // A 字 is three bytes in UTF-8, so substr(3) in the cases below cuts off exactly one character
    // and leaves 34, a width of 68.
    for (int i = 0; i < 35; ++i)
        chinese35 += "字";
    struct Case {
        std::string text, inserted;
        bool accepted;
    };
    // Two cases go beyond the width. Return passes even at 70, or a full note could not be sent. A
    // single insertion has its own limit, even into an empty field: 80 letters are taken, 81 are
    // not.
    const Case cases[] = {
        {latin69, "a", true},
        {latin70, "a", false},
        {chinese35, "字", false},
        {chinese35.substr(3), "字", true},
        {latin69, "字", true}, // 71: the last one may carry past 70
        {latin70, "\n", true},
        {"", std::string(81, 'a'), false},
        {"", std::string(80, 'a'), true},
        {std::string(68, 'a'), " ", true},
        {std::string(69, 'a'), " ", true},
    };
    for (const Case& c : cases) {
        // The trace gives the size in bytes, not the width: 35 Chinese characters show as 105.
        // Three bytes of the insertion are enough to print one such character whole.
        SCOPED_TRACE(std::to_string(c.text.size()) + " + " + c.inserted.substr(0, 3));
        EXPECT_EQ(InputMsgBox::acceptsInsertion(c.text, c.inserted), c.accepted);
    }
}

TEST_F(LeaveNoteViewGLTest, LongTextKeepsItsEndInSightAndStopsAtTheLimit) {
    makeQuietPlayer();
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    write(board, "", false);
    // The rule is applied at each key. The 35th character finds a width of 68 and goes in; the
    // 36th finds 70 and is refused, as are the four after it.
    for (int i = 0; i < 40; ++i)
        type("字"); // one key at a time
    CCTextFieldTTF* field = board->getInputBox()->getTextField();
    std::string expected;
    for (int i = 0; i < 35; ++i)
        expected += "字";
    EXPECT_EQ(std::string(field->getString()), expected) << "35 Chinese characters fill the width";
    // An anchor of 1 pins the right end of the text, so what does not fit runs out on the left and
    // the newest characters stay visible.
    EXPECT_FLOAT_EQ(field->getAnchorPoint().x, 1.f);
    // The cursor held still at full strength: the frame shows where it stands.
    board->getInputBox()->getCursor()->stopAllActions();
    board->getInputBox()->getCursor()->setOpacity(255);
    replayTip("及时关注好友的最新状态，与好友一起分享游戏中快乐吧。");
    EXPECT_TRUE(expectFrame("social/board_input_long"));
    type("\n");
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(bodies(board), std::vector<std::string>{expected});
    EXPECT_EQ(placeholder(board), "");
}

TEST_F(LeaveNoteViewGLTest, DeletingTheOwnNotesAndWritingAgain) {
    makeQuietPlayer();
    leaveNote(sim(0), "第一条", serverNow - 2 * kDay);
    leaveNote(sim(1), "第二条", serverNow - kDay);
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    // The newest note is on top, so this removes 第二条 and leaves the older one.
    deleteNote(notes(board)[0]);
    EXPECT_EQ(bodies(board), std::vector<std::string>{"第一条"});
    EXPECT_EQ(placeholder(board), "");
    // The rows are fetched anew because the first one is gone. Only this removal, which empties
    // the board, brings the placeholder back.
    deleteNote(notes(board)[0]);
    EXPECT_EQ(notes(board).size(), 0u);
    EXPECT_EQ(placeholder(board), kOwnEmpty);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 0);

    write(board, "mine", true);
    EXPECT_EQ(bodies(board), std::vector<std::string>{"mine"});
    EXPECT_EQ(placeholder(board), "");
    // A note on the player's own board is stored with an empty board_uid, where a friend's board
    // has the friend's uid.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE board_uid = ''"), 1) << "sent without touid";
}

TEST_F(LeaveNoteViewGLTest, WhileTheKeyboardIsOpenTheNotesIgnoreTaps) {
    makeQuietPlayer();
    leaveNote(sim(0), "第一条", serverNow - kDay);
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    write(board, "abc", false);
    NoteItemBox* row = notes(board)[0];
    // Calls the handler directly, so the test covers its own refusal and does not depend on
    // whether a tap could reach the button past the keyboard.
    row->onDeleteTapped(nullptr);
    advance(0.5);
    EXPECT_TRUE(queuedAlertTexts().empty());
    type("\n"); // sends "abc" and closes the keyboard
    EXPECT_TRUE(settleMenus());
    EXPECT_FALSE(board->getInputBox()->isEditing());
    // The "abc" just sent now stands on top, so the older note is the last row. With the keyboard
    // closed, the same call brings up the question.
    row = notes(board).back();
    row->onDeleteTapped(nullptr);
    advance(0.5);
    EXPECT_FALSE(queuedAlertTexts().empty());
}

TEST_F(LeaveNoteViewGLTest, TheSendersHeadOpensTheirBoardForOthersOnly) {
    makeQuietPlayer();
    leaveNote(sim(0), "来看看我的留言板", serverNow - kDay);
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    // The new note goes on top, so from here row 0 is the player's own and row 1 is the one from
    // sim(0).
    write(board, "mine", true);
    ASSERT_EQ(notes(board).size(), 2u);
    // Compared after the call: a board opened for the player's own note would raise the number of
    // pages by one.
    const int pages = group()->viewCount();
    notes(board)[0]->openSenderBoard(nullptr); // the player's own note
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(group()->viewCount(), pages);

    // While the keyboard is open a tap on the head shows nothing.
    Cardsprite* head = findNodeOfType<Cardsprite>(notes(board)[1]);
    ASSERT_NE(head, nullptr);
    write(board, "x", false);
    tap(head);
    advance(0.5);
    EXPECT_EQ(findNodeOfType<CardOverview>(runningScene()), nullptr);
    // Sends the "x", which adds a third row on top. The sender's note moves down to the last
    // place, so its head is looked up again through back().
    type("\n");
    EXPECT_TRUE(settleMenus());

    // The sender's head, then the overview's action.
    head = findNodeOfType<Cardsprite>(notes(board).back());
    ASSERT_NE(head, nullptr);
    tap(head);
    advance(0.5);
    auto* overview = findNodeOfType<CardOverview>(runningScene());
    ASSERT_NE(overview, nullptr);
    EXPECT_NE(labelUnder(overview, gametest::shippedContent().players.at(0).nick), nullptr)
        << "the sender's name on the overview";
    CCNode* action = labelUnder(overview, "选择");
    ASSERT_NE(action, nullptr);
    tap(action);
    EXPECT_TRUE(settleMenus());
    auto* sender = dynamic_cast<LeaveNoteView*>(topPage());
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->getBoardOwner(), sim(0));
    EXPECT_FALSE(sender->isOwnBoard());
}

TEST_F(LeaveNoteViewGLTest, NotesMissingPartsStillMakeRows) {
    makeQuietPlayer();
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    struct Case {
        const char* note;
        const char* time;
    };
    const std::string future = std::to_string(serverNow + 3600);
    // The first note has neither time nor author. The second has words where a time and a picture
    // belong. The third has an enormous time, no body, and a picture with a single member. Each
    // must still make a row.
    const Case cases[] = {
        {R"({"id":"1","body":"no time, no author"})", nullptr},
        {R"({"id":"2","createTime":"soon","userInfo_headImg":"","body":"odd"})", nullptr},
        {R"({"id":"3","createTime":99999999999999,"userInfo_headImg":{"card_attrNo":9}})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        NoteItemBox* row = NoteItemBox::create();
        EXPECT_TRUE(row->initWithNote(board, JSONNode::parse(c.note).value_or(JSONNode()), true));
        row->openSenderBoard(nullptr); // nobody to follow
    }
    // A board reply without its list: the placeholder.
    JSONNode root = JSONNode::parse(R"({"retCode":0,"retData":{"status":0}})").value_or(JSONNode());
    // The page sends its own request when created. The test waits for that reply and clears the
    // rows, so what is seen afterwards comes from the onReply call alone. As the page is never
    // pushed, the retain keeps it alive until the release.
    LeaveNoteView* other = LeaveNoteView::create(group(), sim(0));
    other->retain();
    ASSERT_TRUE(waitForReplies());
    other->removeAllItems();
    other->onReply(0, root);
    EXPECT_EQ(placeholder(other), kFriendEmpty);
    other->release();
    // An add reply without its note adds nothing.
    board->onNoteAdded(JSONNode());
    // The empty node made no row, so the placeholder from the board's opening is still in place.
    EXPECT_EQ(notes(board).size(), 0u);
    EXPECT_EQ(placeholder(board), kOwnEmpty);
}

TEST_F(LeaveNoteViewGLTest, TheAgeIsRefreshedEveryMinute) {
    makeQuietPlayer();
    leaveNote(sim(0), "早上好", serverNow - 600);
    // Shared with the clock, which the session keeps past this body (the
    // world's reset in TearDown still reads it).
    auto device = std::make_shared<long long>(serverNow);
    TelCom::shared()->setDeviceClock([device] { return *device; });
    LeaveNoteView* board = openOwnBoard();
    ASSERT_NE(board, nullptr);
    NoteItemBox* row = notes(board)[0];
    auto* age = dynamic_cast<CCLabelTTF*>(row->getChildByTag(NoteItemBox::kTimeLabelTag));
    ASSERT_NE(age, nullptr);
    // A note from the same day shows its clock time, in the UTC that the fixture sets: 600 seconds
    // before a server time of 22:13 is 22:03.
    EXPECT_EQ(std::string(age->getString()), "22:03");
    *device += kDay;
    // Just over a minute, enough for one refresh. The device clock is already a day ahead, so the
    // note is now a day and ten minutes old, and the same label changes to one day ago without the
    // board being reopened.
    advance(61);
    EXPECT_EQ(std::string(age->getString()), "1天以前");
}

} // namespace
