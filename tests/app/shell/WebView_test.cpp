// The desktop's web view: a page drawn as HTML, its links opened only by a
// tap on them, scrolled by a drag, shown as text when it cannot be drawn, and
// a picture taller than a texture shown in strips; and a box opened while it
// shows drawn above it, taking the touches.
#include "app/shell/WebView.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "app/shell/DesktopShell.h"
#include "app/shell/WebPageContent.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLModelView.h"
#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCGLView.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/sprites/CCSprite.h"
#include "services/PlatformServices.h"
#include "tests/app/shell/ShellScreenTest.h"
#include "tests/engine/PlayerFonts.h"
#include "tests/support/GoldenImage.h"

namespace {

// Seconds of this thread's own time.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The processes this one started and has not reaped.
std::vector<pid_t> children() {
    std::vector<pid_t> pids;
    for (const auto& entry : shell_test_fs::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == getpid())
                pids.push_back(std::stoi(entry.path().filename().string()));
    }
    return pids;
}

class WebViewGLTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        m_savedPainter = CCHtmlPainter::settings();
        DesktopShell::install();
        show(CCScene::node());
    }
    void TearDown() override {
        removeWebView(1);
        CCHtmlPainter::settings() = m_savedPainter;
        ShellScreenTest::TearDown();
    }
    // A stand-in drawing program: a shell script.
    std::string program(const std::string& name, const std::string& body) {
        const std::string path = contentDir() + "/" + name;
        { std::ofstream(path) << "#!/bin/sh\n" << body << "\n"; }
        shell_test_fs::permissions(path, shell_test_fs::perms::owner_all);
        return path;
    }
    WebView* web() { return dynamic_cast<WebView*>(DesktopShell::shared()->getWebView()); }
    static CCPoint centre(const CCRect& rect) {
        return CCPoint(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
    }
    bool opened() { return log().contains("openUrl: https://quilmora.example/n"); }
    // Frames until the page loaded now is drawn (or shown as text).
    void loadAndDraw(const std::string& page) {
        loadHtmlPage(page);
        advance(0.1);
        ASSERT_NE(web(), nullptr);
        ASSERT_TRUE(waitUntil([this] { return !web()->isDrawing(); }, 60));
    }
    static CCFramePixels frame() {
        CCFramePixels pixels;
        EXPECT_TRUE(CCDirector::sharedDirector()->readFrame(&pixels));
        return pixels;
    }
    // A pixel of the frame at a point of the scene (origin bottom left).
    static uint32_t pixelAt(const CCFramePixels& frame, const CCPoint& point) {
        const float scale = CC_CONTENT_SCALE_FACTOR();
        return frame.pixelAt(static_cast<int>(point.x * scale),
                             frame.height - 1 - static_cast<int>(point.y * scale));
    }
    static int brightness(uint32_t rgba) {
        return static_cast<int>((rgba >> 24) + ((rgba >> 16) & 0xff) + ((rgba >> 8) & 0xff));
    }

private:
    CCHtmlPainter::Settings m_savedPainter;
};

TEST_F(WebViewGLTest, OnlyATapOnAWebLinkOpensItWhereverThePageIsScrolled) {
    showWebView(20, 80, 280, 200);
    std::string page = "<h2>公告</h2><p><a href='javascript:open()'>脚本</a></p>";
    for (int i = 0; i < 12; ++i)
        page += "<p>第" + std::to_string(i) + "行</p>";
    page += "<p><a href='https://quilmora.example/n'>公告链接</a> 之后的字</p>";
    loadAndDraw(page);
    EXPECT_TRUE(web()->showsHtml());
    ASSERT_EQ(web()->getLinks().size(), 1u) << "only http and https links open";
    const CCRect view = screenRect(web());
    EXPECT_LT(CCRect::CCRectGetMaxY(web()->linkRectOnScreen(0)), view.origin.y) << "below the view at first";

    const CCPoint middle = centre(view);
    drag(middle, CCPoint(middle.x, middle.y + 400));
    EXPECT_GT(web()->getScroll(), 0.f);
    const CCRect link = web()->linkRectOnScreen(0);
    ASSERT_TRUE(view.containsPoint(centre(link))) << "scrolled into the view";
    EXPECT_FALSE(opened()) << "a drag opens nothing";

    drag(centre(link), CCPoint(centre(link).x, centre(link).y + 20));
    tap(CCPoint(CCRect::CCRectGetMaxX(link) + 30, CCRect::CCRectGetMidY(link))); // the text after it
    tap(CCPoint(CCRect::CCRectGetMidX(link), CCRect::CCRectGetMaxY(link) + 20)); // the line above
    EXPECT_FALSE(opened()) << "neither a drag from the link nor a tap beside it";
    tap(centre(web()->linkRectOnScreen(0)));
    EXPECT_TRUE(opened());
    ASSERT_FALSE(alerts().empty()) << "headless, nothing opens: the player is told";
    EXPECT_NE(alerts().back().find("https://quilmora.example/n"), std::string::npos);
    dismissAlert();
}

TEST_F(WebViewGLTest, ABoxOpenedOverThePageIsDrawnAboveItAndTakesItsTaps) {
    showWebView(20, 80, 280, 200);
    loadAndDraw("<p style='font-size:40px'><a href='https://quilmora.example/n'>公告链接</a></p>");
    ASSERT_EQ(web()->getLinks().size(), 1u);
    const CCRect link = web()->linkRectOnScreen(0);
    // A point of the link's text, in the link's colour while nothing covers it.
    const CCFramePixels open = frame();
    CCPoint letter;
    int lit = 0;
    for (float y = link.origin.y; y < CCRect::CCRectGetMaxY(link); y += 0.5f)
        for (float x = link.origin.x; x < CCRect::CCRectGetMaxX(link); x += 0.5f)
            if (brightness(pixelAt(open, CCPoint(x, y))) > lit) {
                lit = brightness(pixelAt(open, CCPoint(x, y)));
                letter = CCPoint(x, y);
            }
    ASSERT_GT(lit, 400) << "the link's text shows";

    // The game's queued box: it dims the page and takes the tap on the link.
    showAlert("公告暂时无法打开", "提示");
    advance(0.5);
    auto* box = findNodeOfType<HLModelView>(runningScene());
    ASSERT_NE(box, nullptr);
    EXPECT_LT(brightness(pixelAt(frame(), letter)), lit * 2 / 3) << "the box's dim lies over the page";
    tap(letter);
    EXPECT_FALSE(opened()) << "the page under the box takes no tap";
    ASSERT_NE(findNodeOfType<HLModelView>(runningScene()), nullptr) << "the box took it, beside its button";
    tap(static_cast<CCNode*>(box->getItems()->objectAtIndex(0)));
    advance(0.1);
    EXPECT_EQ(findNodeOfType<HLModelView>(runningScene()), nullptr) << "its button closed it";
    EXPECT_EQ(brightness(pixelAt(frame(), letter)), lit);

    // The engine's message box that says the link cannot open here is over it too.
    tap(letter);
    EXPECT_TRUE(opened());
    ASSERT_NE(openAlert(), nullptr);
    EXPECT_LT(brightness(pixelAt(frame(), letter)), lit * 2 / 3);
    log().clear();
    tap(letter);
    EXPECT_FALSE(opened()) << "the page under the message box takes no tap";
    dismissAlert();
    EXPECT_EQ(openAlert(), nullptr);
}

// A notice is drawn in the player's own font, as the game's labels are: with
// a font in the player's font folder and a fonts.conf in the player's
// configuration that has the game's text face drawn in it (a copy of DejaVu
// Sans Mono), the notice looks as the same notice set in monospace.
TEST_F(WebViewGLTest, ANoticeIsDrawnInThePlayersOwnFont) {
    const std::string notice = "<p style='font-size:20px'>Quilmora 公告 iiiWWW</p>";
    const std::string monospace = "<p style='font-size:20px; font-family:monospace'>Quilmora 公告 iiiWWW</p>";
    showWebView(20, 80, 280, 200);
    const auto drawnFrame = [this](const std::string& page) {
        loadAndDraw(page);
        EXPECT_TRUE(web()->showsHtml()) << page;
        return frame().rgba;
    };
    const std::vector<uint8_t> gameFont = drawnFrame(notice);
    ASSERT_NE(gameFont, drawnFrame(monospace)) << "the game's text face is not monospace";

    testfiles::PlayerFonts fonts(contentDir() + "/player", testfiles::PlayerFonts::Where::Xdg);
    // The process now drawing was started before the player's fonts came.
    WebView::endPainter();
    const std::vector<uint8_t> playersFont = drawnFrame(notice);
    EXPECT_NE(playersFont, gameFont);
    EXPECT_EQ(playersFont, drawnFrame(monospace));
    WebView::endPainter();
}

TEST_F(WebViewGLTest, APageThatCannotBeDrawnShowsAsTextWithAWarning) {
    showWebView(20, 80, 280, 200);
    loadAndDraw("<title>公告：今晚维护");
    EXPECT_FALSE(web()->showsHtml());
    EXPECT_NE(findLabel("公告：今晚维护"), nullptr);
    EXPECT_TRUE(log().contains(CCLogLevel::Warning, "公告：今晚维护")) << "the page is named";

    // Named as every outside text is in the log: what would forge or blot out
    // a line is written as its escape, and a long first line is cut.
    log().clear();
    loadAndDraw("<title>公告\r\x1b[2J\x1b]0;维护\x07" + std::string(200, 'x') + "<p>second line");
    ASSERT_EQ(log().records().size(), 1u) << log().text();
    const std::string line = log().records()[0].message;
    EXPECT_NE(line.find("the page \"公告\\r\\x1b[2J\\x1b]0;维护\\x07xx"), std::string::npos) << line;
    EXPECT_EQ(line.find_first_of("\r\x1b\x07"), std::string::npos) << line;
    EXPECT_NE(line.find("x…\" is shown as text"), std::string::npos) << line;
    EXPECT_EQ(line.find("second line"), std::string::npos) << line;
}

TEST_F(WebViewGLTest, AHostilePageShowsAsTextWithOneWarning) {
    const auto repeat = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i)
            out += part;
        return out;
    };
    const std::string pages[] = {
        "<style>p" + repeat(" div", 11) + "{color:red}</style>" + repeat("<div>", 40) + "今晚维护" +
            repeat("</div>", 40),
        "<table><tr><td colspan=20000000>今晚维护</td></tr></table>",
        "<table><tr><td colspan=2147483647>今晚维护</td></tr></table>",
    };
    showWebView(20, 80, 280, 200);
    for (const std::string& page : pages) {
        log().clear();
        loadAndDraw(page);
        EXPECT_FALSE(web()->showsHtml()) << page;
        EXPECT_NE(findLabel("今晚维护"), nullptr) << page;
        EXPECT_EQ(log().count(CCLogLevel::Warning), 1u) << log().text();
    }
}

// Where the drawing process can have no folder of its own, every page shows
// as text, and that is told in one error line for the run, not again for
// each page.
TEST_F(WebViewGLTest, NoFolderForTheDrawingProcessIsToldOnceNotForEachPage) {
    { std::ofstream(contentDir() + "/plain.txt") << "x"; }
    CCHtmlPainter::settings().folder = contentDir() + "/plain.txt/notice-painter";
    showWebView(20, 80, 280, 200);
    for (const char* text : {"公告一", "公告二", "公告三"}) {
        loadAndDraw(std::string("<p>") + text + "</p>");
        EXPECT_FALSE(web()->showsHtml()) << text;
        EXPECT_NE(findLabel(text), nullptr) << text;
    }
    EXPECT_EQ(log().count(CCLogLevel::Error), 1u) << log().text();
    EXPECT_EQ(log().count(CCLogLevel::Error, "notice-painter cannot be"), 1u) << log().text();
    EXPECT_EQ(log().count(CCLogLevel::Warning), 0u) << log().text();
}

// While a page is drawn the game's frames go on, the view scrolls and closes;
// a drawing process that never answers is ended at its deadline (scheduler
// seconds), one warning, and the page shows as text. One that crashes or is
// killed by the player leaves the text too, and the next page draws.
TEST_F(WebViewGLTest, FramesGoOnWhileAPageIsDrawnAndAFailedDrawingShowsText) {
    const CCHtmlPainter::Settings saved = CCHtmlPainter::settings();
    CCHtmlPainter::settings().program = program("silent-painter", "exec sleep 60");
    CCHtmlPainter::settings().deadline = 2;
    showWebView(20, 80, 280, 200);
    loadHtmlPage("<p>今晚维护</p>");
    advance(0.1);
    ASSERT_NE(web(), nullptr);
    ASSERT_TRUE(web()->isDrawing());
    const unsigned int framesBefore = CCDirector::sharedDirector()->getTotalFrames();
    int frames = 0;
    while (web()->isDrawing() && frames < 600) {
        advance(kFrameSeconds);
        ++frames;
    }
    EXPECT_GE(CCDirector::sharedDirector()->getTotalFrames() - framesBefore, 50u)
        << "frames went on meanwhile";
    EXPECT_NEAR(frames * kFrameSeconds, 2.0, 0.2) << "ended at the deadline, in scheduler seconds";
    EXPECT_FALSE(web()->showsHtml());
    EXPECT_NE(findLabel("今晚维护"), nullptr);
    EXPECT_EQ(log().count(CCLogLevel::Warning), 1u) << log().text();
    EXPECT_TRUE(log().contains(CCLogLevel::Warning, "more than 2 s")) << log().text();

    // Closed while a page is drawn: its process ends with it.
    loadHtmlPage("<p>今晚维护</p>");
    advance(0.1);
    ASSERT_TRUE(web()->isDrawing());
    removeWebView(1);
    EXPECT_TRUE(waitUntil([] { return children().empty(); })) << "no process left";

    // The real program, killed by the player while it draws; then the next page draws.
    CCHtmlPainter::settings() = saved;
    showWebView(20, 80, 280, 200);
    loadHtmlPage("<p>今晚维护</p>");
    advance(0.1);
    ASSERT_TRUE(web()->isDrawing());
    log().clear();
    const std::vector<pid_t> painters = children();
    ASSERT_EQ(painters.size(), 1u) << "one drawing process, the game's child";
    ASSERT_EQ(kill(painters[0], SIGKILL), 0);
    ASSERT_TRUE(waitUntil([this] { return !web()->isDrawing(); }, 60));
    EXPECT_FALSE(web()->showsHtml());
    EXPECT_NE(findLabel("今晚维护"), nullptr);
    EXPECT_TRUE(log().contains(CCLogLevel::Warning, "signal 9")) << log().text();
    loadAndDraw("<p>今晚维护</p>");
    EXPECT_TRUE(web()->showsHtml());
}

// The text of a page the drawing process cannot draw shows whatever its
// shape: wrapped to the view, in strips no taller than a texture, made one
// strip a frame, and cut with a mark past its bound; never an empty panel.
TEST_F(WebViewGLTest, APagesTextShowsWrappedInStripsAStripAFrame) {
    const auto repeat = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i)
            out += part;
        return out;
    };
    const auto numbered = [](const std::string& before, const std::string& after, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += before + std::to_string(i) + after;
        return out;
    };
    std::string prose;
    while (prose.size() < 66 * 1024)
        prose += "<p>The harbour was quiet when the notice came, and the players gathered by the board to "
                 "read what the season would bring: new cards, longer evenings, and a festival of puzzles "
                 "that nobody in the town had seen before. Some of them laughed; others began to plan.</p>";
    const struct {
        const char* name;
        std::string page;
        const char* first; // the text the first strip starts with
        bool cut;
    } cases[] = {
        {"lines and links", repeat(repeat("x<br>", 2000) + "<a href=\"http://a.invalid/\">y</a>", 4), "x\nx",
         true},
        {"prose", prose, "The harbour was quiet", true},
        {"results", numbered("<div>Result ", ": cleared</div>", 5000), "Result 0: cleared", true},
        {"items", numbered("<p>item ", "</p>", 1001), "item 0\nitem 1", true},
        {"one line", "<p>The harbour was quiet.</p>", "The harbour was quiet.", false},
    };
    const float maxTexture = static_cast<float>(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // The drawing process refuses every page: each shows as its text.
    CCHtmlPainter::settings().program = program("refusing-painter", "exit 3");
    showWebView(20, 80, 280, 200);
    double longestFrame = 0, longestFrameCpu = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadAndDraw(c.page);
        ASSERT_FALSE(web()->showsHtml());
        auto* content = static_cast<CCNode*>(web()->getChildren()->objectAtIndex(0));
        ASSERT_GE(content->getChildrenCount(), 1u) << "the first strip comes with the text";
        unsigned int strips = content->getChildrenCount();
        for (int frame = 0; web()->isLayingOutText(); ++frame) {
            ASSERT_LT(frame, 10000) << "the strips end";
            const unsigned int framesBefore = CCDirector::sharedDirector()->getTotalFrames();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadSeconds();
            advance(kFrameSeconds);
            const unsigned int frames = CCDirector::sharedDirector()->getTotalFrames() - framesBefore;
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            longestFrame = std::max(longestFrame, wall / std::max(1u, frames));
            longestFrameCpu = std::max(longestFrameCpu, (threadSeconds() - cpuStart) / std::max(1u, frames));
            EXPECT_LE(content->getChildrenCount(), strips + frames) << "one strip a frame";
            strips = content->getChildrenCount();
        }
        std::string text;
        for (unsigned int i = 0; i < strips; ++i) {
            auto* label =
                dynamic_cast<CCLabelTTF*>(static_cast<CCNode*>(content->getChildren()->objectAtIndex(i)));
            ASSERT_NE(label, nullptr);
            const std::string strip = label->getString();
            EXPECT_LE(std::count(strip.begin(), strip.end(), '\n') + 1, long(WebTextStrips::kStripLines));
            EXPECT_LE(label->getContentSize().width, 280.f) << "wrapped to the view: " << strip.substr(0, 80);
            EXPECT_GT(label->getContentSize().height, 0.f);
            EXPECT_LE(label->getContentSize().height * scale, maxTexture) << "no taller than a texture";
            text += (i ? "\n" : "") + strip;
        }
        EXPECT_EQ(text.rfind(c.first, 0), 0u) << text.substr(0, 80);
        const size_t lines = std::count(text.begin(), text.end(), '\n') + 1;
        EXPECT_LE(lines, WebTextStrips::kMostLines);
        const std::string mark = WebTextStrips::kCutMark;
        const bool marked =
            text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0;
        EXPECT_EQ(marked, c.cut) << text.substr(text.size() - std::min<size_t>(text.size(), 80));
        EXPECT_FALSE(labelTexts(web()).empty()) << "never an empty panel";
        if (std::string(c.name) == "prose") {
            EXPECT_TRUE(golden::matches(frame(), "web_view_text_prose"));
        }
    }
    // The longest frame is reported, never asserted: it measures the machine
    // (the main thread's own time, and the wall clock's, which a busy machine
    // stretches).
    std::printf("the longest frame while a page's text was laid out: %.1f ms of the thread's time, %.1f ms "
                "of the wall clock\n",
                longestFrameCpu * 1000, longestFrame * 1000);
    RecordProperty("longest_text_frame_cpu_ms", static_cast<int>(longestFrameCpu * 1000));
    RecordProperty("longest_text_frame_wall_ms", static_cast<int>(longestFrame * 1000));
}

TEST_F(WebViewGLTest, APictureTallerThanAStripShowsWholeInStrips) {
    // 4 x 5 points at scale 2: rows of red, green and blue in strips of 4 pixels.
    CCHtmlPicture picture;
    picture.width = 8;
    picture.height = 10;
    picture.pixels.reset(new unsigned char[8 * 10 * 4]);
    const uint32_t colours[] = {0xff0000ff, 0x00ff00ff, 0x0000ffff};
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            const uint32_t colour = colours[y / 4];
            unsigned char* pixel = picture.pixels.get() + (y * 8 + x) * 4;
            for (int c = 0; c < 4; ++c)
                pixel[c] = static_cast<unsigned char>(colour >> (24 - 8 * c));
        }
    CCNode* content = webPictureContent(picture, 2, 4);
    ASSERT_EQ(content->getChildrenCount(), 3u);
    content->setPosition(CCPoint(10, 100));
    runningScene()->addChild(content);
    advance(0.1);
    CCFramePixels frame;
    ASSERT_TRUE(CCDirector::sharedDirector()->readFrame(&frame));
    // Framebuffer rows from the top: the content's top is 100 points up.
    const int top = frame.height - 200;
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(frame.pixelAt(24, top + row), colours[row / 4]) << "row " << row;
}

} // namespace
