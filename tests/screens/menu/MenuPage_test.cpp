// The menu tab's root page: the rows the player's record and the login
// configuration allow, each row's page or outside service, the way back to
// the start screen, and the reset of the game data, which the server must
// confirm before the device lets go of anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

#include "app/shell/UpdateSourceLayer.h"
#include "cards/Cardguide.h"
#include "common/popups/CPAlert.h"
#include "engine/support/CCUserSettings.h"
#include "game/battle/SavedBattle.h"
#include "game/missions/MissionManager.h"
#include "game/tutorial/Novice.h"
#include "screens/HelpTitleList.h"
#include "screens/PersonDetial.h"
#include "screens/SettingsLayer.h"
#include "screens/StoreScene.h"
#include "social/ReferrerLayer.h"
#include "tests/screens/menu/MenuFixture.h"

namespace {

using menutab::MenuTabTest;

// Walks the menu tab's root page as a player would: rows are tapped by their tags, and the result
// is read from the page stack, the shell requests, the log, the settings and the server's tables.
// The reset tests share one path: saveBattle leaves marks on the device, askReset answers the two
// questions, and the marks and the player rows then show whether anything was let go. The menu has
// to be open before askReset, which taps its reset row.
class MenuPageGLTest : public MenuTabTest {
protected:
    // Tags come out in page order, so comparing the lists checks the rows' order as well as their
    // presence.
    std::vector<int> rowTags(NavigatorView* page) {
        std::vector<int> tags;
        for (NavigatorItem* row : rowsOf(page))
            tags.push_back(row->getTag());
        return tags;
    }
    void setRecord(const char* key, const JSONNode& value) {
        JSONNode record = TelCom::shared()->getUserInfo();
        record.erase(key);
        record.push_back(key, value);
    }
    bool alertShows(const char* key) {
        const std::vector<std::string> texts = queuedAlertTexts();
        // The key is translated before the search, and a whole text has to match, so a longer
        // alert that merely contains it doesn't count.
        return std::find(texts.begin(), texts.end(), getLocalizedString(key)) != texts.end();
    }
    // A battle left in the middle, as the device keeps it.
    void saveBattle() {
        SavedBattle::setSavedState(3);
        // A second mark next to the battle. 1 differs from the 0 the tests read for a missing key
        // and from the -1 a confirmed reset leaves, so the three outcomes can be told apart.
        CCUserSettings::sharedUserSettings()->setIntegerForKey("kkHasRate", 1);
        CCUserSettings::sharedUserSettings()->flush();
    }
    // Answers the reset's first and second question with the button given.
    void askReset(SceneMenu_4* menu, bool firstOk, bool secondOk) {
        tapRow(menu, SceneMenu_4::kTagReset);
        advance(0.5);
        ASSERT_TRUE(alertShows("重置游戏数据"));
        ASSERT_NE(findLabel("Cancel"), nullptr);
        tap(findLabel(firstOk ? "OK" : "Cancel"));
        advance(0.5);
        // Cancel at the first question ends the matter: no second one is expected, and secondOk
        // goes unused.
        if (!firstOk)
            return;
        ASSERT_NE(queuedAlert(), nullptr) << "no second question";
        tap(findLabel(secondOk ? "OK" : "Cancel"));
        ASSERT_TRUE(settleMenus());
    }
};

TEST_F(MenuPageGLTest, RowsFollowTheRecordAndTheConfiguration) {
    ASSERT_NE(openMenu(), nullptr);
    // In the order the page shows them. The referrer row goes in front of these and the reset row
    // behind them.
    const std::vector<int> always = {SceneMenu_4::kTagGuide,     SceneMenu_4::kTagCommunity,
                                     SceneMenu_4::kTagProfile,   SceneMenu_4::kTagStore,
                                     SceneMenu_4::kTagCatalogue, SceneMenu_4::kTagHelp,
                                     SceneMenu_4::kTagSettings,  SceneMenu_4::kTagStartScreen,
                                     SceneMenu_4::kTagNotices,   SceneMenu_4::kTagFeedback};
    struct Case {
        const char* name;
        const char* referrer;
        int referred;
        bool reset;
        bool referrerRow;
    };
    // The referrer row shows while no referrer is named, be it "0" or empty text, and no player
    // was brought in. "900001" hides it, and so does a count of 1 even with the text empty. The
    // reset row hangs on the flag alone.
    const Case cases[] = {
        {"new player", "0", 0, false, true},
        {"referrer named", "900001", 0, false, false},
        {"brought a player in", "", 1, false, false},
        {"reset shown", "", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRecord("regGift_uid", JSONNode(c.referrer));
        setRecord("regGift_num", JSONNode(c.referred));
        TelCom::shared()->setShowResetData(c.reset);
        // Built straight from the changed record, without being shown. The record and the flag
        // have to be set before, as the rows are read right after.
        SceneMenu_4* page = SceneMenu_4::create(group());
        ASSERT_NE(page, nullptr);
        std::vector<int> expected = always;
        if (c.referrerRow)
            expected.insert(expected.begin(), SceneMenu_4::kTagReferrer);
        if (c.reset)
            expected.push_back(SceneMenu_4::kTagReset);
        EXPECT_EQ(rowTags(page), expected);
        EXPECT_EQ(page->getReferrerRow() != nullptr, c.referrerRow);
    }
}

TEST_F(MenuPageGLTest, FrameOfTheMenuPage) {
    ASSERT_NE(openMenu(true), nullptr);
    replayTip("查看个人详细信息，幻兽图鉴，游戏设定，最新消息等确认。");
    EXPECT_TRUE(expectFrame("menu/menu_page"));
}

TEST_F(MenuPageGLTest, EachRowOpensItsPageOrService) {
    SceneMenu_4* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    struct Case {
        int tag;
        bool (*isPage)(NavigatorView*);
    };
    const Case pages[] = {
        {SceneMenu_4::kTagProfile,
         [](NavigatorView* p) { return dynamic_cast<PersonDetial*>(p) != nullptr; }},
        {SceneMenu_4::kTagStore, [](NavigatorView* p) { return dynamic_cast<StoreScene*>(p) != nullptr; }},
        {SceneMenu_4::kTagCatalogue, [](NavigatorView* p) { return dynamic_cast<Cardguide*>(p) != nullptr; }},
        {SceneMenu_4::kTagHelp, [](NavigatorView* p) { return dynamic_cast<HelpTitleList*>(p) != nullptr; }},
        {SceneMenu_4::kTagSettings,
         [](NavigatorView* p) { return dynamic_cast<SettingsLayer*>(p) != nullptr; }},
        {SceneMenu_4::kTagReferrer,
         [](NavigatorView* p) { return dynamic_cast<ReferrerLayer*>(p) != nullptr; }},
    };
    for (const Case& c : pages) {
        SCOPED_TRACE(c.tag);
        tapRow(menu, c.tag);
        NavigatorView* top = topPage();
        // Stops the test when the tap opened nothing: goBack below would otherwise be called on
        // the root page.
        ASSERT_NE(top, menu);
        EXPECT_TRUE(c.isPage(top)) << typeid(*top).name();
        // Read before goBack, so the last sound is the tap's.
        EXPECT_EQ(sounds().back(), "effect 4.mp3");
        top->goBack();
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), menu);
    }
    auto* referrer = dynamic_cast<ReferrerLayer*>(seamReferrerPage(group(), menu));
    ASSERT_NE(referrer, nullptr);
    EXPECT_EQ(referrer->getReplyReceiver(), menu) << "the referrer's reply comes to the menu";

    tapRow(menu, SceneMenu_4::kTagFeedback);
    EXPECT_EQ(shellRequests().back(), "showMailForFeedBack");
    // Where the desktop opens nothing, the player is told so.
    tapRow(menu, SceneMenu_4::kTagGuide);
    EXPECT_EQ(
        shellRequests().back(),
        "showAlert 无法打开 | 这里无法打开网页，请在浏览器中访问：\nhttps://guide.quilmora.example/ | OK");
    tapRow(menu, SceneMenu_4::kTagCommunity);
    EXPECT_EQ(shellRequests().back(), "showAlert Vyn社区 | Vyn社区在这里没有可以显示的内容。 | OK");
    tapRow(menu, SceneMenu_4::kTagNotices);
    EXPECT_EQ(topPage(), menu);

    // A seam left empty opens nothing and says so.
    screenSeams().cardCataloguePage = nullptr;
    // Emptied at the end of the test, as the catalogue row tapped in the loop still needed its
    // seam.
    screenSeams().startScreenScene = nullptr;
    tapRow(menu, SceneMenu_4::kTagCatalogue);
    tapRow(menu, SceneMenu_4::kTagStartScreen);
    EXPECT_EQ(topPage(), menu);
    EXPECT_TRUE(Navigator::exists()) << "the menus stay without a start screen";
    EXPECT_TRUE(log().contains(CCLogLevel::Error, "no card catalogue installed"));
    EXPECT_TRUE(log().contains(CCLogLevel::Error, "no start screen installed"));
}

TEST_F(MenuPageGLTest, BackToTheStartScreenKeepsThePlayer) {
    SceneMenu_4* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const std::string before = uid();
    tapRow(menu, SceneMenu_4::kTagStartScreen);
    advance(0.5);
    EXPECT_NE(findNodeOfType<UpdateSourceLayer>(runningScene()), nullptr);
    EXPECT_FALSE(Navigator::exists()) << "the menus were left";
    // The ID is still in the settings and the server still has one player, so leaving the menus
    // neither forgot the player nor made a second.
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid", ""), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM players"), 1);
}

TEST_F(MenuPageGLTest, CancellingEitherQuestionSendsAndClearsNothing) {
    SceneMenu_4* menu = openMenu(true);
    ASSERT_NE(menu, nullptr);
    saveBattle();
    // First round: Cancel at the first question. Second round: OK, then Cancel. Both use the same
    // page and saved battle, since the first must have changed nothing.
    for (bool first : {false, true}) {
        SCOPED_TRACE(first);
        askReset(menu, first, false);
        EXPECT_EQ(queuedAlert(), nullptr);
        EXPECT_EQ(count("SELECT COUNT(*) FROM players"), 1);
        EXPECT_EQ(SavedBattle::getSavedState(), 3);
    }
}

TEST_F(MenuPageGLTest, AFailedResetClearsNothing) {
    struct Case {
        const char* name;
        bool serverDown; // no server answers: the transfer fails
    };
    // Else the server no longer knows the device: the act is refused.
    const Case cases[] = {{"refused", false}, {"no server", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneMenu_4* menu = openMenu(true);
        ASSERT_NE(menu, nullptr);
        saveBattle();
        // The failure is set up after openMenu, which needs a working server for the player and
        // the login.
        if (c.serverDown)
            http->stop();
        else
            sql("DELETE FROM players");
        askReset(menu, true, true);
        EXPECT_TRUE(alertShows("网络错误"));
        EXPECT_EQ(SavedBattle::getSavedState(), 3) << "the saved battle was kept";
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey("kkHasRate", 0), 1);
        pressQueuedAlertButton();
        EXPECT_NE(dynamic_cast<SceneMenu_4*>(topPage()), nullptr) << "the menu stays";
        EXPECT_NE(menu->rowWithTag(SceneMenu_4::kTagReset), nullptr);
        // The player may ask again.
        askReset(menu, true, true);
        // The second try ends like the first, which shows that one failure doesn't leave the page
        // stuck waiting.
        EXPECT_TRUE(alertShows("网络错误"));
        pressQueuedAlertButton();
        // SetUp ran once for both cases, so the next one gets a fresh launch here, and the game
        // entry is installed again after it.
        relaunch();
        installGameEntry();
    }
}

TEST_F(MenuPageGLTest, TheConfirmedResetGoesToTheStartScreenWithANewPlayer) {
    SceneMenu_4* menu = openMenu(true);
    ASSERT_NE(menu, nullptr);
    const std::string oldUid = uid();
    addCard(10, 3);
    saveBattle();
    askReset(menu, true, true);

    // Checked while the success alert is still up: server and device are cleared before the player
    // presses its button.
    EXPECT_EQ(count("SELECT COUNT(*) FROM players"), 0) << "the server removed the player";
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards"), 0);
    EXPECT_EQ(SavedBattle::getSavedState(), 0);
    // -1 is written, as a removed key would read as the default 0.
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey("kkHasRate", 0), -1);
    ASSERT_TRUE(alertShows("数据删除成功"));
    pressQueuedAlertButton();
    advance(0.5);

    auto* start = findNodeOfType<UpdateSourceLayer>(runningScene());
    ASSERT_NE(start, nullptr) << "not back at the start screen";
    // Each turn waits for the replies, then moves one frame, until START is there. 600 turns are
    // the bound: when START never comes, the assertion after the loop reports it instead of the
    // test hanging.
    for (int i = 0; i < 600 && !start->getStartItem(); ++i) {
        ASSERT_TRUE(waitForReplies());
        advance(kFrameSeconds);
    }
    ASSERT_NE(start->getStartItem(), nullptr);
    advance(0.5);
    tap(start->getStartItem());
    ASSERT_TRUE(waitForReplies());
    advance(1.0);
    // A new player: no nickname yet, so the game asks for one, with a new ID.
    EXPECT_EQ(count("SELECT COUNT(*) FROM players"), 1);
    // The players table was empty before START, so its one row is the new player, and the old ID
    // mustn't come back.
    EXPECT_NE(uid(), oldUid);
    EXPECT_EQ(getUserNick(TelCom::shared()->getUserInfo()), "");
    EXPECT_NE(findLabel(getLocalizedString("请给自己取一个昵称,方便好友快速找到你！")), nullptr);
}

} // namespace
