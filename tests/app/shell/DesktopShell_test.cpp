// The root view services on the desktop, through the platform facade as the
// screens use them.
#include <filesystem>

#include "services/PlatformServices.h"
#include "app/platform/DesktopUrlOpener.h"
#include "app/shell/DesktopShell.h"
#include "app/shell/WebView.h"
#include "app/shell/iVersion.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayer.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCUserSettings.h"
#include "net/config/GameConfig.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/app/shell/ShellScreenTest.h"

namespace fs = std::filesystem;

namespace {

// Results are kept in call order, so comparing against one expected list checks the tags, the
// outcomes and the number of calls together. An empty list means the delegate was never called.
class RecordingShareDelegate : public SharedDelegate {
public:
    void onShareResult(int tag, bool success) override { results.push_back({tag, success}); }
    std::vector<std::pair<int, bool>> results;
};

} // namespace

// Installs DesktopShell after the base set-up, so the facade calls in these tests act on
// DesktopShell::shared(), whose panel, web view, arrow and mail link the tests read back. What a
// share writes is read from the documents folder and what it logs from the fixture server.
class DesktopShellGLTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        DesktopShell::install();
        CCScene* scene = CCScene::node();
        // A picture that cannot be loaded leaves the scene empty instead of failing the set-up.
        // The zero anchor puts the sprite's lower left corner at the origin, where a centred
        // anchor would show only a quarter of it.
        if (CCSprite* picture = CCSprite::spriteWithFile(getResourcePath("Default@2x.png").c_str())) {
            picture->setAnchorPoint(CCPointZero);
            scene->addChild(picture);
        }
        show(scene);
    }
    // Gives bare file names, sorted because a directory iterator promises no order. A folder that
    // does not exist counts as no shares, which the failed login case relies on after the folder
    // is removed.
    std::vector<std::string> shares() const {
        std::vector<std::string> names;
        const fs::path folder = fs::path(documentsDir()) / "shares";
        if (fs::exists(folder))
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The comparison binds tighter than the +=, so each record adds 1 or 0. Share logs with
    // another type than 1 are left out of the count.
    int shareLogs() {
        int count = 0;
        for (const FixtureRecord& record : server().records())
            count += record.act == "log/share" && record.envelope.find("params").find("type").asInt() == 1;
        return count;
    }
};

TEST_F(DesktopShellGLTest, SharesPostByTheirTagAndTellOnlyARealCaller) {
    struct Case {
        const char* name;
        int tag;
        bool loginFails;
        std::vector<std::pair<int, bool>> told;
        int logs;
        std::vector<std::string> files;
    };
    // The order of the cases matters. Emptying the folder does not restart the post numbers, so
    // the screenshot case expects 003 although its folder was just removed. A picture and its text
    // share one number.
    const Case cases[] = {
        {"text only", 7, false, {{7, true}}, 1, {"post-001.txt"}},
        {"screenshot",
         DesktopShell::kTagScreenshot,
         false,
         {{1200, true}},
         1,
         {"post-003.png", "post-003.txt"}},
        {"login fails", 7, true, {{7, false}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files and server records outlive a case. Without clearing both, the last case, which
        // expects no file and no log, would see the posts of the cases before it.
        fs::remove_all(fs::path(documentsDir()) / "shares");
        server().clearRecords();
        RecordingShareDelegate delegate;
        initSinaShare();
        // The shell is shared by all the cases, so the switch is written each time, also to false.
        DesktopShell::shared()->setMicroblogLoginFails(c.loginFails);
        shareToSina("我的战队", &delegate, c.tag);
        // No frame runs between the share and this check: the delegate must have been told by the
        // time shareToSina returns.
        EXPECT_EQ(delegate.results, c.told);
        EXPECT_EQ(shareLogs(), c.logs);
        EXPECT_EQ(shares(), c.files);
        uninitSinaShare();
    }
}

TEST_F(DesktopShellGLTest, ANodeSnapshotIsPostedWithTheCallersText) {
    RecordingShareDelegate delegate;
    initSinaShare();
    // The caller passes no tag here. The result carries kTagNodeSnapshot, which showSina supplies
    // itself.
    DesktopShell::shared()->showSina("看我的卡", runningScene(), &delegate);
    EXPECT_EQ(delegate.results, (std::vector<std::pair<int, bool>>{{DesktopShell::kTagNodeSnapshot, true}}));
    EXPECT_EQ(shares().size(), 2u) << "text and picture";
    uninitSinaShare();
}

TEST_F(DesktopShellGLTest, TheDefaultShareComposesInAPanelThatTakesItsOwnClicksAndNeverTellsAnyone) {
    CCUserSettings::sharedUserSettings()->setStringForKey("uid", "10001");
    RecordingShareDelegate delegate;
    initSinaShare();
    // This tag opens a compose panel instead of telling the delegate at once. The post is expected
    // only after the send button has been tapped, and a null getComposePanel() then shows that the
    // panel has closed.
    shareToSina("", &delegate, DesktopShell::kTagDefaultShare);
    CCLayer* panel = DesktopShell::shared()->getComposePanel();
    ASSERT_NE(panel, nullptr);
    advance(0.1);
    EXPECT_TRUE(expectFrame("app/compose_panel"));
    tap(findLabel("发送"));
    advance(0.1);
    EXPECT_EQ(DesktopShell::shared()->getComposePanel(), nullptr) << "sent";
    EXPECT_EQ(shares(), (std::vector<std::string>{"post-001.png", "post-001.txt"}));
    EXPECT_TRUE(delegate.results.empty());
    EXPECT_EQ(shareLogs(), 0);
    uninitSinaShare();
}

TEST_F(DesktopShellGLTest, TheWebViewDrawsThePageAndKeepsItUntilCleaned) {
    showWebView(20, 80, 280, 300);
    // The text read back has one line for each block, the entity decoded and the span's tags
    // dropped. The forty letters without a space must come back as one unbroken word.
    loadHtmlPage("<h1>公告</h1><p>新的任务 &amp; <span style='color:#ffd700'>幻兽</span>已经开放。</p><p>" +
                 std::string(40, 'x') + "</p>");
    advance(0.1);
    ASSERT_NE(DesktopShell::shared()->getWebView(), nullptr);
    // Drawing ends some time after the load, so the text and the frame are read only once
    // isDrawing() is false. The null check before this guards the pointer the lambda uses.
    ASSERT_TRUE(waitUntil(
        [] { return !dynamic_cast<WebView*>(DesktopShell::shared()->getWebView())->isDrawing(); }, 60));
    EXPECT_EQ(DesktopShell::shared()->getWebText(),
              "公告\n新的任务 & 幻兽已经开放。\n" + std::string(40, 'x'));
    EXPECT_TRUE(expectFrame("app/web_view"));

    CCLayer* first = DesktopShell::shared()->getWebView();
    // With 0 the view leaves its parent but the shell keeps it, and a later showWebView neither
    // replaces it nor puts it back on the screen. With 1 the shell drops it, and the next
    // showWebView makes a view again.
    removeWebView(0);
    showWebView(0, 0, 320, 480);
    EXPECT_EQ(DesktopShell::shared()->getWebView(), first) << "kept: the new one waits";
    EXPECT_EQ(first->getParent(), nullptr) << "but it is off the screen";
    removeWebView(1);
    EXPECT_EQ(DesktopShell::shared()->getWebView(), nullptr);
    showWebView(0, 0, 320, 480);
    EXPECT_NE(DesktopShell::shared()->getWebView(), nullptr);
    removeWebView(1);
}

TEST_F(DesktopShellGLTest, MailAndSmsNeverReportAShare) {
    CCUserSettings::sharedUserSettings()->setStringForKey("uid", "10001");
    showInviteMail();
    const std::string link = DesktopShell::shared()->getLastMailLink();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(link.rfind("mailto:?subject=Quilmora&body=", 0), 0u) << link;
    EXPECT_NE(link.find("10001"), std::string::npos) << "the invitation carries the player's ID";
    EXPECT_FALSE(canSendSms());
    // Called although texts cannot be sent: it must do nothing the player sees. The two alerts
    // expected at the end come from the two mails, none from this call.
    showInviteSms();
    showFeedbackMail();
    // The link holds the address with its @ percent-encoded as %40, while the alert shows it plain
    // for the player to copy.
    EXPECT_EQ(DesktopShell::shared()->getLastMailLink().rfind("mailto:feedback%40", 0), 0u);
    EXPECT_TRUE(server().records().empty());
    // Headless, nothing opens: the player is told, with where to write.
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "无法打开: 这里无法打开邮件窗口。",
                            "无法打开: 这里无法打开邮件窗口，请将邮件发送至：\nfeedback@quilmora.example"}));
}

// An address is never cut: the box is wide enough for it on a line of its own.
TEST_F(DesktopShellGLTest, TheFeedbackAddressStaysWholeInItsBox) {
    showFeedbackMail();
    ASSERT_TRUE(settle());
    CCMessageBoxLayer* box = openAlert();
    ASSERT_NE(box, nullptr);
    const auto* message = dynamic_cast<const CCLabelTTF*>(findLabel(box->getMessage()));
    ASSERT_NE(message, nullptr);
    // Measures the address alone and unwrapped. The message's text area must be at least as wide,
    // which proves the point only while the box sets its message in this same font and size.
    const CCLabelTTF* address = CCLabelTTF::labelWithString("feedback@quilmora.example", "Helvetica", 16);
    ASSERT_NE(address, nullptr);
    EXPECT_GE(message->getDimensions().width, address->getContentSize().width);
    EXPECT_TRUE(expectFrame("app/feedback_unopened"));
    dismissAlert();
}

// The desktop's opener runs without a shell and is watched, never waited
// for: what it cannot open, at once or when it ends, the player is told.
TEST_F(DesktopShellGLTest, APageTheOpenerCannotOpenIsAnAlertWithItsAddress) {
    const std::string url = "https://guide.quilmora.example/";
    const std::string told = "无法打开: 这里无法打开网页，请在浏览器中访问：\n" + url;
    // Both lists count from the start of the case, so a program that cannot be started gives one
    // alert in all, not two. The program "false" starts and then exits with a failure, so its
    // alert comes only after its end.
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> atOnce, afterwards;
    } cases[] = {
        {"no opener on this desktop", "qm-no-such-opener", {told}, {told}},
        {"an opener that fails", "false", {}, {told}},
        {"an opener that opens", "true", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // alerts() keeps growing over the cases, so each case looks only at what was added after
        // this count.
        const size_t before = alerts().size();
        auto newAlerts = [&] {
            const std::vector<std::string> all = alerts();
            return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
        };
        DesktopUrlOpener* opener = DesktopShell::shared()->urlOpener();
        opener->useProgram(c.program);
        openUrl(url);
        EXPECT_EQ(newAlerts(), c.atOnce);
        // The count is also 0 when no program could be started, so the first case passes here
        // without waiting.
        EXPECT_TRUE(waitUntil([opener] { return opener->runningCount() == 0; })) << "watched to its end";
        EXPECT_EQ(newAlerts(), c.afterwards);
        // An alert left open would still be found by openAlert() in the next case.
        while (openAlert())
            dismissAlert();
    }
}

TEST_F(DesktopShellGLTest, TheGuideArrowBouncesOnceWhereverItIsShown) {
    showGuideArrowAtPoint(160, 240);
    CCSprite* arrow = DesktopShell::shared()->getArrow();
    ASSERT_NE(arrow, nullptr);
    // The second point is near the upper right corner of the 320 by 480 screen. The same sprite is
    // moved there, and its bounce must not be added a second time; a negative x scale is what
    // mirrors it.
    showGuideArrowAtPoint(290, 440);
    EXPECT_EQ(DesktopShell::shared()->getArrow(), arrow);
    EXPECT_EQ(arrow->numberOfRunningActions(), 1u) << "one bounce";
    EXPECT_LT(arrow->getScaleX(), 0) << "the top-right corner flips it";
    advance(0.3);
    hideGuideArrow();
    EXPECT_EQ(DesktopShell::shared()->getArrow(), nullptr);
}

// Every point the game pins the arrow at, one in each area: the whole picture
// stays on the screen at both ends of its bounce, its tip at the point.
TEST_F(DesktopShellGLTest, TheGuideArrowShowsWholeWhereverTheGamePointsIt) {
    const struct {
        const char* what;
        CCPoint at;
    } points[] = {{"the home tab", {40, 40}},         {"the menu tab", {290, 40}},
                  {"the gem counter", {288, 432}},    {"a page's first row", {200, 330}},
                  {"the summon's start", {160, 289}}, {"the top-left band", {20, 470}}};
    const CCRect screen(0, 0, 320, 480);
    for (const auto& point : points) {
        SCOPED_TRACE(point.what);
        showGuideArrowAtPoint(point.at.x, point.at.y);
        CCSprite* arrow = DesktopShell::shared()->getArrow();
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->getPosition().x, point.at.x);
        EXPECT_EQ(arrow->getPosition().y, point.at.y);
        // The waits add up: the first check is at once, the second 0.7 s later.
        for (double wait : {0.0, 0.7}) { // the bounce's two ends
            advance(wait);
            const CCSize size = arrow->getContentSize();
            // Two opposite corners stand for the whole picture as long as it is only scaled,
            // mirrored or turned by quarters. Mirroring swaps the corners but covers the same
            // rectangle, and the conversion to world space takes the scale into account.
            for (const CCPoint& corner : {CCPoint(0, 0), CCPoint(size.width, size.height)}) {
                const CCPoint p = arrow->convertToWorldSpace(corner);
                EXPECT_TRUE(screen.containsPoint(p)) << "after " << wait << " s: " << p.x << "," << p.y;
            }
        }
        hideGuideArrow();
    }
}

TEST_F(DesktopShellGLTest, TheVersionCheckAlertsForANewerStoreVersion) {
    // Sends the store lookup to the fixture server. GameConfig is shared, so the override is
    // cleared at the end.
    GameConfig::shared().setOverride("store_lookup_host", server().host());
    bool done = false, needsUpdate = false;
    std::string error;
    iVersion::checkForNewVersion("100232", [&](bool needs, const std::string& why) {
        done = true;
        needsUpdate = needs;
        error = why;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(needsUpdate) << "1.0.0 here, 1.10.0 in the store";
    EXPECT_EQ(error, "");
    advance(0.3);
    EXPECT_EQ(modalTexts(), (std::vector<std::string>{"新的任务与幻兽", "有新版本可以下载了", "OK"}));
    bool ended = false;
    // Puts a flag in place of the game's real ending, so it has to be set before the alert is
    // closed. Null takes the block out again before the flag goes out of scope.
    iVersion::setTerminate([&] { ended = true; });
    closeModal();
    EXPECT_TRUE(ended) << "the store page opens and the game ends";
    EXPECT_NE(openAlert(), nullptr) << "headless, the store page cannot open: the player is told";
    dismissAlert();
    iVersion::setTerminate(nullptr);
    GameConfig::shared().clearOverride("store_lookup_host");
}

TEST_F(DesktopShellGLTest, AVersionReplyThatIsNoJsonIsAnErrorToTheBlock) {
    GameConfig::shared().setOverride("store_lookup_host", server().host());
    // The block must still be called when the body cannot be decoded, with a reason and without
    // asking for an update.
    server().misbehave("/cn/lookup", FixtureMisbehaviour::UndecodableBody);
    // Starts as the opposite of what is expected, so a block that never set it would fail the
    // test.
    bool done = false, needsUpdate = true;
    std::string error;
    iVersion::checkForNewVersion("100232", [&](bool needs, const std::string& why) {
        done = true;
        needsUpdate = needs;
        error = why;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(needsUpdate);
    EXPECT_NE(error, "");
    GameConfig::shared().clearOverride("store_lookup_host");
}
