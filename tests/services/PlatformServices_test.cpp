#include "services/PlatformServices.h"

#include "engine/support/CCTextRoom.h"

#include <gtest/gtest.h>

#include "net/config/GameConfig.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(PlatformServicesTest, DisplayWidthCountsHalfWidthUnits) {
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {"ab12", 4},
        {"a b", 4},
        {"幻兽", 4},
        {"_", 2},
        {"Zz9!", 5},
        {"😀", 4},
        {"a\xff"
         "b",
         4},
        {"\xe5\xb9", 4}, // broken bytes count 2 each
    };
    for (const auto& c : cases)
        EXPECT_EQ(getDisplayWidth(c.text), c.width) << c.text;
}

TEST(PlatformServicesTest, BundleFactsComeFromTheConfiguration) {
    GameConfig::shared().setOverride(GameConfig::kBundleVersion, "2.3.4");
    EXPECT_EQ(getBundleVersion(), "2.3.4");
    GameConfig::shared().setOverride(GameConfig::kBundleVersion, "9.9");
    EXPECT_EQ(getBundleVersion(), "2.3.4"); // read once and kept
    GameConfig::shared().clearOverrides();
    EXPECT_FALSE(getBundleIdentifier().empty());
    EXPECT_FALSE(getSystemVersion().empty());
    EXPECT_FALSE(getPreferredLanguage().empty());
}

TEST(PlatformServicesTest, IdiomIsASettingPhoneByDefault) {
    EXPECT_EQ(getUserInterfaceIdiom(), 0);
    GameConfig::shared().setOverride("device_idiom", "pad");
    EXPECT_EQ(getUserInterfaceIdiom(), 1);
    GameConfig::shared().clearOverrides();
}

TEST(PlatformServicesTest, ShellRequestsAreForwarded) {
    RecordingPlatformShell shell;
    setPlatformShell(&shell);
    showInviteMail();
    shareToSina("分享", nullptr, 7);
    showWebView(10, 20, 300, 400.5f);
    removeWebView(1);
    showGuideArrowAtPoint(10, 20);
    GameConfig::shared().setOverride("device_idiom", "1");
    showGuideArrowAtPoint(3, 4);
    GameConfig::shared().clearOverrides();
    hideGuideArrow();
    setPlatformShell(nullptr);
    EXPECT_EQ(shell.requests,
              (std::vector<std::string>{"showMail", "showSina 分享 7", "showWebInRect 10 20 300 400.5",
                                        "removeWebWithClean 1", "showArrowWithPoint 10 20 0",
                                        "showArrowWithPoint 3 4 1", "hiddenArrow"}));
    EXPECT_FALSE(canSendSms());
}

TEST(PlatformServicesTest, CopyPutsTextOnThePasteboardAndTellsThePlayer) {
    testfiles::GameFolders folders;
    testfiles::writeFile(folders.bundle(kLocalizedStringsFile), R"({"复制成功":"Copied"})");
    RecordingPlatformShell shell;
    setPlatformShell(&shell);
    copyTextToPasteboard("ID 10086");
    setPlatformShell(nullptr);
    EXPECT_EQ(getPasteboardText(), "ID 10086");
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0],
              "showAlert Copied | "
              "你可以在任何分享模式上粘贴以便向其他玩家推荐你自己！有机会获得超稀有幻兽哦！ | OK");
}

TEST(PlatformServicesTest, TextSizeWrapsInsideTheBox) {
    testfiles::useTestFonts();
    const CCSize line = getTextSize("幻兽 game", CCSize(0, 0), "Helvetica", 24);
    EXPECT_GT(line.width, 0);
    EXPECT_GT(line.height, 0);
    const CCSize wrapped =
        getTextSize("幻兽 game 幻兽 game 幻兽 game", CCSize(line.width + 2, 0), "Helvetica", 24);
    EXPECT_LE(wrapped.width, line.width + 2);
    EXPECT_GE(wrapped.height, 2 * line.height);
    const CCSize clipped =
        getTextSize("幻兽 game 幻兽 game 幻兽 game", CCSize(line.width + 2, 10), "Helvetica", 24);
    EXPECT_EQ(clipped.height, 10);
    const CCSize broken = getTextSize("a\xff", CCSize(100, 100), "Helvetica", 24);
    EXPECT_EQ(broken.width, 0);
    EXPECT_EQ(broken.height, 0);
}

// Prose far wider than any picture a line could be is measured wrapped to the
// box: as wide as the box, as tall as its lines, and only as much of it as a
// label of that box shows.
TEST(PlatformServicesTest, LongProseIsMeasuredWrappedToTheBox) {
    testfiles::useTestFonts();
    const CCSize line = getTextSize("The quick brown fox", CCSize(0, 0), "Helvetica", 24);
    std::string prose;
    while (prose.size() < 66 * 1024)
        prose += "The quick brown fox jumps over the lazy dog, and the dog does not mind at all. ";
    const CCSize page = getTextSize(prose, CCSize(400, 0), "Helvetica", 24);
    EXPECT_EQ(page.width, 400);
    // Lines of the whole open side at least; never the 66 KB's two thousand.
    EXPECT_GE(page.height, static_cast<float>(kTextRoomOpenSide));
    EXPECT_LT(page.height, 1000 * line.height);
    const CCSize boxed = getTextSize(prose, CCSize(400, 300), "Helvetica", 24);
    EXPECT_EQ(boxed.width, 400);
    EXPECT_EQ(boxed.height, 300);
}

// A URL comes from the server's notices: only web and mail links may reach
// the desktop's opener, whatever else a reply names. Whatever cannot be
// opened, the player is told so, with what lets them go on without it.
TEST(PlatformServicesTest, OpenUrlTellsThePlayerWhatCannotBeOpened) {
    // A link a notice names may be of any length: the alert shows its head.
    const std::string longUrl = "https://example.invalid/" + std::string(300, 'x');
    struct Case {
        std::string url;
        CCLogLevel level;
        const char* logged;
        std::string message;
    } cases[] = {
        {"https://example.invalid/notice", CCLogLevel::Warning,
         "https://example.invalid/notice cannot be opened",
         "这里无法打开网页，请在浏览器中访问：\nhttps://example.invalid/notice"},
        {"mailto:someone%40example.invalid?subject=Hi", CCLogLevel::Warning, "cannot be opened",
         "这里无法打开邮件窗口，请将邮件发送至：\nsomeone@example.invalid"},
        {"mailto:?subject=Hi&body=x", CCLogLevel::Warning, "cannot be opened", "这里无法打开邮件窗口。"},
        {"file:///etc/passwd", CCLogLevel::Error, "scheme \"file\"", "这里无法打开这个链接。"},
        {"not a url", CCLogLevel::Error, "scheme \"not a url\"", "这里无法打开这个链接。"},
        {"javascript:alert(1)", CCLogLevel::Error, "scheme \"javascript\"", "这里无法打开这个链接。"},
        {longUrl, CCLogLevel::Warning, "cannot be opened",
         "这里无法打开网页，请在浏览器中访问：\n" + longUrl.substr(0, 200) + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        RecordingPlatformShell shell; // no desktop: nothing opens
        setPlatformShell(&shell);
        LogCapture log;
        openUrl(c.url);
        setPlatformShell(nullptr);
        EXPECT_TRUE(log.contains(c.level, c.logged)) << log.text();
        EXPECT_EQ(shell.requests, std::vector<std::string>{"showAlert 无法打开 | " + c.message + " | OK"});
    }
}

} // namespace
