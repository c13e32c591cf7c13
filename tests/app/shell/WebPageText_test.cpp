// The desktop web view's reading of an untrusted page: text and web links
// only, and a link opened only by a tap on it.
#include "app/shell/WebPageText.h"

#include "app/shell/DesktopShell.h"
#include "app/shell/WebTextView.h"
#include "engine/labels/CCLabelTTF.h"
#include "services/PlatformServices.h"
#include "tests/app/shell/ShellScreenTest.h"

// Readable failures.
void PrintTo(const WebTextRun& run, std::ostream* os) {
    *os << "{\"" << run.text << "\", \"" << run.href << "\"}";
}

namespace {

using Runs = std::vector<WebTextRun>;

TEST(WebPageTextTest, TextAndWebLinksOnlyNothingThatRuns) {
    const struct {
        const char* html;
        Runs runs;
    } cases[] = {
        {"<p>公告</p><p>看<a href=\"https://a.example/x?y=1&z\">这里</a>。</p>",
         {{"公告\n看", ""}, {"这里", "https://a.example/x?y=1&z"}, {"。\n", ""}}},
        {"<A HREF='http://b.example'>B</A>", {{"B", "http://b.example"}}},
        // Not a web link: its text stays, plain.
        {"<a href=\"javascript:alert(1)\">点</a>", {{"点", ""}}},
        {"<a href=\"mailto:x@y\">信</a><a href=\"file:///etc/passwd\">件</a>", {{"信件", ""}}},
        {"<a href=\"https://c.example/a b\">空</a>", {{"空", ""}}},
        // Code and comments never show.
        {"一<script>document.write('x')</script>二<style>p{}</style>三<!-- <a href='https://d'>d</a> -->",
         {{"一二三", ""}}},
        {"<SCRIPT>for(;;);</SCRIPT>&lt;b&gt;", {{"<b>", ""}}},
        {"<img src=\"https://e.example/track.png\" onerror=\"x()\">图", {{"图", ""}}},
        {"文字<p", {{"文字", ""}}},
        {"<br><br>上<br><br>下", {{"上\n下", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlToRuns(c.html, 1024), c.runs) << c.html;
    // The bound counts every run and never cuts a character.
    const Runs cut = htmlToRuns("一<a href=\"https://f\">二三</a>", 7);
    EXPECT_EQ(cut, (Runs{{"一", ""}, {"二", "https://f"}}));
    EXPECT_EQ(runsToText(htmlToRuns("<p>一</p><p>二</p>", 100)), "一\n二");
}

class WebTextViewGLTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        DesktopShell::install();
        show(CCScene::node());
    }
    void TearDown() override {
        removeWebView(1);
        ShellScreenTest::TearDown();
    }
    WebTextView* view() { return dynamic_cast<WebTextView*>(DesktopShell::shared()->getWebView()); }
};

TEST_F(WebTextViewGLTest, ATapOnALinkOpensItADragDoesNot) {
    showWebView(20, 80, 280, 300);
    loadHtmlPage("<p>第一行</p><p><a href=\"https://quilmora.example/n\">公告链接</a></p><p>末行</p>");
    advance(0.1);
    ASSERT_NE(view(), nullptr);
    ASSERT_EQ(view()->getLinks().size(), 1u);
    CCLabelTTF* link = view()->getLinks()[0].first;
    EXPECT_EQ(std::string(link->getString()), "公告链接");
    const CCRect box = screenRect(link);
    const CCPoint on(box.origin.x + 30, box.origin.y + box.size.height / 2);

    drag(on, CCPoint(on.x, on.y + 40));
    EXPECT_FALSE(log().contains("https://quilmora.example/n")) << "a drag scrolls";
    tap(CCPoint(on.x, box.origin.y + box.size.height + 12)); // the first line, above
    EXPECT_FALSE(log().contains("https://quilmora.example/n")) << "plain text opens nothing";
    tap(on);
    EXPECT_TRUE(log().contains("openUrl: https://quilmora.example/n"));
    EXPECT_EQ(alerts().back(), "无法打开: 这里无法打开网页，请在浏览器中访问：\nhttps://quilmora.example/n")
        << "headless, nothing opens: the player is told";
    dismissAlert();
}

} // namespace
