// The system notices: paging through the notice server, what a reply shows,
// bad servers, and the layer's opening over the game screen.
#include "screens/SysNotification.h"

#include <memory>

#include "app/shell/DesktopShell.h"
#include "app/shell/WebView.h"
#include "common/pages/Navigator.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCArray.h"
#include "engine/nodes/CCScene.h"
#include "net/config/GameConfig.h"
#include "net/session/TelCom.h"
#include "tests/support/LocalWorld.h"
#include "tests/support/ScreenTest.h"

namespace {

JSONNode parse(const char* text) {
    return *JSONNode::parse(text);
}

class NoticesScreenTest : public ScreenTest, protected LocalWorld {
protected:
    // The clock is a constant, so whatever reads the time through it gets 1700000000 in every run.
    NoticesScreenTest()
        : LocalWorld({.clock = [] { return 1700000000LL; }, .hostKey = GameConfig::kNoticeServerHost}) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the shell and scene would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        DesktopShell::install();
        m_scene = CCScene::node();
        show(m_scene);
    }
    // The local game server answers notice.php from its shipped notices.
    void useGameServer() { startWorld(); }
    void TearDown() override {
        ScreenTest::TearDown();
        stopWorld();
    }
    // Settles before returning, so the first page's reply has been handled by then. The null check
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value;
    // callers assert the pointer themselves.
    SysNotification* open() {
        SysNotification* layer = SysNotification::showOver(m_scene);
        EXPECT_NE(layer, nullptr);
        EXPECT_TRUE(settle());
        return layer;
    }
    std::string webText() { return DesktopShell::shared()->getWebText(); }
    // A missing button counts as disabled, so EXPECT_FALSE(enabled(...)) also passes on null.
    static bool enabled(CCMenuItemBT* button) { return button && button->getIsEnabled(); }

    CCScene* m_scene = nullptr;
};

TEST_F(NoticesScreenTest, PagesThroughTheServersNoticesAndCloses) {
    useGameServer();
    SysNotification* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPageCount(), 2);
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_FALSE(enabled(layer->getPrevButton()));
    EXPECT_TRUE(enabled(layer->getNextButton()));
    EXPECT_NE(webText().find("欢迎来到Talvenor"), std::string::npos) << webText();
    EXPECT_EQ(webText().find("<p>"), std::string::npos) << "tags stripped";
    EXPECT_TRUE(expectFrame("screens/notices_first_page"));

    tap(layer->getNextButton());
    // Checked between the tap and settle(), the only moment when the request is out and its reply
    // has not been handled.
    EXPECT_FALSE(enabled(layer->getNextButton())) << "both wait for the reply";
    ASSERT_TRUE(settle());
    EXPECT_EQ(layer->getCurrentPage(), 1);
    EXPECT_TRUE(enabled(layer->getPrevButton()));
    EXPECT_FALSE(enabled(layer->getNextButton()));
    auto* web = dynamic_cast<WebView*>(DesktopShell::shared()->getWebView());
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->showsHtml());
    ASSERT_EQ(web->getLinks().size(), 1u);
    EXPECT_EQ(web->getLinks()[0].href, "https://quilmora.example/notices");
    EXPECT_FALSE(log().contains("openUrl")) << "nothing opens by itself";
    EXPECT_TRUE(expectFrame("screens/notices_last_page"));
    // The rectangle is in screen coordinates, so its centre can be tapped directly.
    const CCRect link = web->linkRectOnScreen(0);
    const CCPoint onLink(link.origin.x + link.size.width / 2, link.origin.y + link.size.height / 2);
    tap(onLink);
    EXPECT_TRUE(log().contains("openUrl: https://quilmora.example/notices"));
    // Headless, the page cannot open: the box that says so is over the page.
    EXPECT_TRUE(expectFrame("screens/notices_link_cannot_open"));
    // The first tap's openUrl line would otherwise still be in the log and fail the next check.
    log().clear();
    tap(onLink);
    EXPECT_FALSE(log().contains("openUrl")) << "the box takes the tap, not the page under it";
    // The box has to go before the previous button can be tapped, since it takes the taps over the
    // page.
    dismissAlert();

    tap(layer->getPrevButton());
    ASSERT_TRUE(settle());
    EXPECT_EQ(layer->getCurrentPage(), 0);

    tap(static_cast<CCNode*>(layer->getCloseMenu()->getChildren()->objectAtIndex(0)));
    ASSERT_TRUE(settle());
    // The layer was the scene's only child, so a count of zero means it is gone.
    EXPECT_EQ(m_scene->getChildrenCount(), 0u) << "closed";
    EXPECT_EQ(DesktopShell::shared()->getWebView(), nullptr) << "and its web view with it";
}

// Replies go straight into onReply, without the server. One layer takes all of them in turn, so
// each case also shows that nothing of the previous page is left behind.
TEST_F(NoticesScreenTest, WhatAReplyShows) {
    SysNotification* layer = open(); // the fixture server's notices; replaced below
    ASSERT_NE(layer, nullptr);
    // The previous button is on when the page is above 0, the next button when it is below pages -
    // 1. With 3 pages, page 9 becomes 2 and leaves only previous, while page -4 becomes 0 and
    // leaves only next. Fragments ending in </body> prove that nothing follows the last entry:
    // ">t</body>" fails if either the 5 before the text or the object after it were shown.
    const struct {
        const char* reply;
        bool prev, next;
        int page;
        const char* shows; // part of the page's HTML
        int separators;
    } cases[] = {
        {R"({"pages":1,"page":0,"results":["<p>一</p>"]})", false, false, 0, "<p>一</p>", 0},
        {R"({"pages":3,"page":0,"results":["a","b","c"]})", false, true, 0, "a<hr", 2},
        {R"({"pages":3,"page":2,"results":["c"]})", true, false, 2, "c</body>", 0},
        {R"({})", false, false, 0, "No Notification", 0},
        {R"({"retCode":-1})", false, false, 0, "No Notification", 0},
        // Pages but nothing to show: the empty page, the buttons by the page.
        {R"({"pages":3,"page":1})", true, true, 1, "No Notification", 0},
        {R"({"pages":3,"page":1,"results":"x"})", true, true, 1, "No Notification", 0},
        // A page number out of range shows as the nearest one.
        {R"({"pages":3,"page":9,"results":["z"]})", true, false, 2, "z</body>", 0},
        {R"({"pages":3,"page":-4,"results":["z"]})", false, true, 0, "z</body>", 0},
        // Entries that are not texts are left out.
        {R"({"pages":1,"page":0,"results":[5,"t",{"a":1}]})", false, false, 0, ">t</body>", 0},
    };
    for (const auto& c : cases) {
        JSONNode reply = parse(c.reply);
        layer->onReply(0, reply);
        EXPECT_EQ(enabled(layer->getPrevButton()), c.prev) << c.reply;
        EXPECT_EQ(enabled(layer->getNextButton()), c.next) << c.reply;
        EXPECT_EQ(layer->getCurrentPage(), c.page) << c.reply;
        EXPECT_NE(layer->getHtml().find(c.shows), std::string::npos) << c.reply << " -> " << layer->getHtml();
        // Rules stand between entries only, so n shown entries give n - 1 of them: "a", "b" and
        // "c" give 2, a single entry gives 0.
        size_t separators = 0;
        for (size_t at = layer->getHtml().find("<hr"); at != std::string::npos;
             at = layer->getHtml().find("<hr", at + 1))
            ++separators;
        EXPECT_EQ(separators, static_cast<size_t>(c.separators)) << c.reply;
    }
}

TEST_F(NoticesScreenTest, ABadServerShowsNothingAndTheLayerStillCloses) {
    // Set before open(), because opening the layer already requests the first page.
    server().misbehave("/notice.php", FixtureMisbehaviour::UndecodableBody);
    SysNotification* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getHtml(), SysNotification::emptyHtml());
    EXPECT_EQ(webText(), "No Notification");
    EXPECT_FALSE(enabled(layer->getPrevButton()));
    EXPECT_FALSE(enabled(layer->getNextButton()));
    layer->onClose(nullptr);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);

    // Nobody listening on the notice host.
    GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, "127.0.0.1:1");
    // The closed layer is already off the scene. This new one makes its request with the
    // overridden host, so it fails at the connection instead of at decoding, and must end on the
    // same empty page.
    layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getHtml(), SysNotification::emptyHtml());
    layer->onClose(nullptr);
}

TEST_F(NoticesScreenTest, ClosingWhileAPageLoadsDropsItsReply) {
    // Still held when the page closes, however slow the machine.
    server().misbehave("/notice.php", FixtureMisbehaviour::Delay, 20000);
    // Calls showOver directly, because open() would settle and so wait on the very reply that is
    // being held back.
    SysNotification* layer = SysNotification::showOver(m_scene);
    ASSERT_NE(layer, nullptr);
    // Long enough for the loading state to appear, yet far shorter than the server's delay.
    advance(0.1);
    EXPECT_TRUE(layer->isLoading());
    EXPECT_EQ(webText(), "Data loading");
    layer->onClose(nullptr);
    // Counted straight after onClose with no frame in between, so closing itself must cancel the
    // request.
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u) << "its request went with it";
    EXPECT_TRUE(settle());
}

TEST_F(NoticesScreenTest, OpenOverTheGameOnlyWhenTheConfigurationLetsThem) {
    Navigator::shared()->setGameScene(m_scene);
    // The flag works against its name: false keeps the notices from opening and true lets them
    // open.
    TelCom::shared()->setNoShowNotice(false);
    EXPECT_EQ(SysNotification::showOverGame(false), nullptr);
    TelCom::shared()->setNoShowNotice(true);
    SysNotification* layer = SysNotification::showOverGame(false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), m_scene);
    EXPECT_EQ(layer->getZOrder(), SysNotification::kZOrder);
    layer->onClose(nullptr);
    TelCom::shared()->setNoShowNotice(false);
    // Passing true opens the layer even though the flag was just set back to false.
    layer = SysNotification::showOverGame(true); // the menu's row asks for them
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(settle());
    layer->onClose(nullptr);
}

} // namespace
