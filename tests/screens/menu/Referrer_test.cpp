// The referrer page from the menu: the ID goes as a text, an empty field sends
// nothing, a refused ID leaves the page and its text for another try, and an
// accepted one takes the menu's row away, shows the reward and closes the
// page; a second entry is refused by the server.
#include <gtest/gtest.h>

#include "common/widgets/panels/HLTextField.h"
#include "social/ReferrerLayer.h"
#include "tests/screens/menu/MenuFixture.h"

namespace {

using menutab::MenuTabTest;

class ReferrerGLTest : public MenuTabTest {
protected:
    void SetUp() override {
        MenuTabTest::SetUp();
        if (HasFatalFailure())
            return;
        service->setActObserver([this](const std::string& act, const JSONNode& params) {
            if (act == "user/setGiftUid")
                sent.push_back(params.find("giftUid"));
        });
    }
    void TearDown() override {
        service->setActObserver(nullptr);
        MenuTabTest::TearDown();
    }
    ReferrerLayer* openReferrer(SceneMenu_4* menu) {
        tapRow(menu, SceneMenu_4::kTagReferrer);
        return dynamic_cast<ReferrerLayer*>(topPage());
    }
    void enter(ReferrerLayer* page, const std::string& id) {
        tap(page->getIdField());
        type(id);
        type("\n");
        tap(findLabel("OK"));
        ASSERT_TRUE(settleMenus());
    }
    bool alertShows(const char* key) {
        const std::vector<std::string> texts = queuedAlertTexts();
        return std::find(texts.begin(), texts.end(), getLocalizedString(key)) != texts.end();
    }
    // The uid of a second player on this server.
    std::string otherPlayer() {
        act("user/login"); // keeps the clock's day for both
        ActReply login = world->answer("other-device", "user/login", JSONNode());
        return login.retData.find("userData").find("UID").asString();
    }

    std::vector<JSONNode> sent;
};

TEST_F(ReferrerGLTest, AnEmptyFieldSendsNothing) {
    SceneMenu_4* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ReferrerLayer* page = openReferrer(menu);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isScrollEnabled());
    replayTip("查看个人详细信息，幻兽图鉴，游戏设定，最新消息等确认。");
    EXPECT_TRUE(expectFrame("menu/referrer"));
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(queuedAlert(), nullptr);
    EXPECT_EQ(topPage(), page);
}

TEST_F(ReferrerGLTest, ARefusedIdKeepsThePageAndItsText) {
    SceneMenu_4* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ReferrerLayer* page = openReferrer(menu);
    ASSERT_NE(page, nullptr);
    enter(page, "987654");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].isString()) << "the ID goes as a text";
    EXPECT_EQ(sent[0].asString(), "987654");
    EXPECT_TRUE(alertShows("ID不存在"));
    replayTip("查看个人详细信息，幻兽图鉴，游戏设定，最新消息等确认。");
    EXPECT_TRUE(expectFrame("menu/referrer_refused"));
    pressQueuedAlertButton();
    EXPECT_EQ(topPage(), page);
    EXPECT_EQ(page->getTypedId(), "987654");
    EXPECT_NE(menu->getReferrerRow(), nullptr);
    // OK again sends the same text again.
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(alertShows("ID不存在"));
}

TEST_F(ReferrerGLTest, AnAcceptedIdTakesTheRowAwayAndASecondIsRefused) {
    makePlayer();
    const std::string referrer = otherPlayer();
    takeLogin();
    showMenus(kNavigatorTabMenu);
    auto* menu = dynamic_cast<SceneMenu_4*>(topPage());
    ASSERT_NE(menu, nullptr);
    ReferrerLayer* page = openReferrer(menu);
    ASSERT_NE(page, nullptr);
    enter(page, referrer);
    EXPECT_TRUE(alertShows("成功填入推荐人"));
    EXPECT_EQ(menu->getReferrerRow(), nullptr);
    EXPECT_EQ(menu->rowWithTag(SceneMenu_4::kTagReferrer), nullptr);
    replayTip("查看个人详细信息，幻兽图鉴，游戏设定，最新消息等确认。");
    EXPECT_TRUE(expectFrame("menu/referrer_accepted"));
    pressQueuedAlertButton();
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(topPage(), menu) << "the success closes the referrer page";
    EXPECT_EQ(count("SELECT COUNT(*) FROM gifts WHERE val = 244"), 2) << "both players get the card";

    // A menu built again has no referrer row; the server refuses a second entry.
    SceneMenu_4* again = SceneMenu_4::create(group());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getReferrerRow(), nullptr);
    auto* second = dynamic_cast<ReferrerLayer*>(seamReferrerPage(group(), menu));
    ASSERT_NE(second, nullptr);
    second->push();
    ASSERT_TRUE(settleMenus());
    enter(second, referrer);
    EXPECT_TRUE(alertShows("ID不存在"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM gifts WHERE val = 244"), 2);
}

} // namespace
