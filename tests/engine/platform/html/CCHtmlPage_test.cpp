// HTML pages drawn into pictures: text in its colours, local pictures only,
// links found where they were drawn, list markers, and the pages that are not
// drawn at all.
#include "engine/platform/html/CCHtmlPage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

const bool kTestFonts = (testfiles::useTestFonts(), true);

struct Rgb {
    unsigned char r, g, b;
};

std::string solidPNG(unsigned width, unsigned height, Rgb color) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = color.r;
        rgba[i + 1] = color.g;
        rgba[i + 2] = color.b;
        rgba[i + 3] = 255;
    }
    return testfiles::encodePNG(width, height, PNG_COLOR_TYPE_RGBA, 8, rgba);
}

class CCHtmlPageTest : public ::testing::Test {
protected:
    CCHtmlPageTest() {
        options.width = 200;
        options.viewHeight = 300;
        options.scale = 2;
        options.imagePath = [this](const std::string& src) {
            asked.push_back(src);
            return folders.bundle(src);
        };
    }
    // Pixels of the picture with `pick`, inside `rect` (page points) or outside it.
    size_t count(const std::function<bool(const unsigned char*)>& pick, const CCRect* rect = nullptr,
                 bool inside = true) const {
        size_t n = 0;
        for (unsigned y = 0; y < picture.height; ++y)
            for (unsigned x = 0; x < picture.width; ++x) {
                const CCPoint point(x / options.scale, y / options.scale);
                if (rect && CCRect::CCRectContainsPoint(*rect, point) != inside)
                    continue;
                if (pick(picture.pixels.get() + (static_cast<size_t>(y) * picture.width + x) * 4))
                    ++n;
            }
        return n;
    }
    static bool near(const unsigned char* pixel, Rgb color) {
        const auto close = [](int a, int b) { return a > b - 40 && a < b + 40; };
        return pixel[3] > 200 && close(pixel[0], color.r) && close(pixel[1], color.g) &&
               close(pixel[2], color.b);
    }
    static bool exactly(const unsigned char* pixel, Rgb color) {
        return pixel[0] == color.r && pixel[1] == color.g && pixel[2] == color.b && pixel[3] == 255;
    }

    // A page and the word its refusal names, or nullptr for one that is drawn.
    struct PageCase {
        std::string html;
        const char* refusal;
    };
    template <size_t N> void expectDrawnOrRefused(const PageCase (&cases)[N]) {
        for (const PageCase& c : cases) {
            std::string why;
            const bool drawn = ccRenderHtmlPage(c.html, options, picture, &why);
            EXPECT_EQ(drawn, c.refusal == nullptr) << c.html.substr(0, 90) << ": " << why;
            if (c.refusal) {
                EXPECT_NE(why.find(c.refusal), std::string::npos) << c.html.substr(0, 90) << ": " << why;
            }
        }
    }

    testfiles::GameFolders folders;
    CCHtmlPageOptions options;
    CCHtmlPicture picture;
    std::vector<std::string> asked; // what the page's pictures asked the resolver for
};

TEST_F(CCHtmlPageTest, TextPicturesLinksAndListsAreDrawnWhereTheLayoutPutThem) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 200, 0}, magenta{255, 0, 255}, yellow{255, 255, 0},
        cyan{0, 255, 255};
    testfiles::writeFile(folders.bundle("pics/green.png"), solidPNG(40, 20, green));
    // Where a remote, absolute or climbing src would land if it were joined to
    // the folder: magenta must never show.
    testfiles::writeFile(folders.bundle("http:/notice.example/pics/green.png"), solidPNG(40, 20, magenta));
    testfiles::writeFile(folders.root + "/secret.png", solidPNG(40, 20, magenta));
    const std::string page = "<body style='margin:0'>"
                             "<p style='color:#ff0000'>红色的字</p><p style='color:#0000ff'>蓝色的字</p>"
                             "<p><img src='pics/green.png'>"
                             "<img src='http://notice.example/pics/green.png' width=20 height=10>"
                             "<img src='../secret.png'><img src='" +
                             folders.root +
                             "/secret.png'><img src='data:image/png;base64,AAAA'></p>"
                             "<p><a href='https://quilmora.example/n' style='color:#00ffff'>链接</a> 之后</p>"
                             "<ul style='color:#ffff00'><li>项目</li></ul></body>";
    ASSERT_TRUE(ccRenderHtmlPage(page, options, picture));
    EXPECT_EQ(picture.width, 400u);
    EXPECT_GT(picture.height, 0u);

    EXPECT_GT(count([&](auto p) { return near(p, red); }), 20u);
    EXPECT_GT(count([&](auto p) { return near(p, blue); }), 20u);
    EXPECT_EQ(count([&](auto p) { return exactly(p, green); }), 40u * 20u)
        << "the local picture, pixel for pixel";
    EXPECT_EQ(count([&](auto p) { return near(p, magenta); }), 0u) << "nothing but the local name is read";
    EXPECT_EQ(asked, std::vector<std::string>{"pics/green.png"}) << "remote names never reach the resolver";

    ASSERT_EQ(picture.links.size(), 1u);
    const CCHtmlLink& link = picture.links[0];
    EXPECT_EQ(link.href, "https://quilmora.example/n");
    EXPECT_GT(count([&](auto p) { return near(p, cyan); }, &link.rect), 20u)
        << "the link's text is in its box";
    EXPECT_EQ(count([&](auto p) { return near(p, cyan); }, &link.rect, false), 0u) << "and nowhere else";
    EXPECT_EQ(count([&](auto p) { return near(p, blue); }, &link.rect), 0u) << "the box holds the link alone";

    // The list's marker stands left of its text, in the list's colour.
    const CCRect markerColumn(0, 0, 40, 10000);
    EXPECT_GT(count([&](auto p) { return near(p, yellow); }, &markerColumn), 4u);
    EXPECT_GT(count([&](auto p) { return near(p, yellow); }, &markerColumn, false), 20u);
}

TEST_F(CCHtmlPageTest, PagesTooLargeTooDeepOrHidingTheirTextAreNotDrawn) {
    const auto repeat = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i)
            out += part;
        return out;
    };
    const auto nested = [&](const std::string& open, const std::string& close, size_t depth) {
        return repeat(open, depth) + "深" + repeat(close, depth);
    };
    const struct {
        std::string html;
        bool drawn;
    } cases[] = {
        {"<p>公告<b>未闭合<i>的标签", true},
        {"</div></p>停服<<<>>>维护", true},
        {nested("<table><tr><td>", "</td></tr></table>", kCCHtmlMaxTableNesting), true},
        // Every table inside a table doubles the layout's time.
        {nested("<table><tr><td>", "</td></tr></table>", kCCHtmlMaxTableNesting + 1), false},
        {nested("<div style='display:table'>", "</div>", kCCHtmlMaxTableNesting + 1), false},
        {nested("<div>", "</div>", kCCHtmlMaxDepth + 1), false},
        // The layout's table grid takes spans from 1 up; a negative one crashed it.
        {"<table><tr><td rowspan=2 colspan=3>格<td>子</table>", true},
        {"<table><tr><td rowspan=-99999>格<td>子</table>", false},
        {"<table><tr><td colspan=0>格<td>子</table>", false},
        {"<div style='display:table-cell' rowspan=-3>格</div>", false},
        {"<table><tr><td colspan=" + std::to_string(kCCHtmlMaxSpan + 1) + ">格</table>", false},
        {repeat("<br>", kCCHtmlMaxTags + 1), false},
        {"<p>" + repeat("字", kCCHtmlMaxPageBytes / 3) + "</p>", false},
        {std::string("<p>零\0字节</p>", 17), false},
        // Boxes wider than an int sums to are still drawn.
        {"<p>线</p><hr style='width:2147483647px'>", true},
        // Markup that swallows its own text: nothing would show.
        {"<title>公告：今晚维护", false},
        {"<div style='display:none'>隐藏</div>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ccRenderHtmlPage(c.html, options, picture, &why), c.drawn) << c.html.substr(0, 80);
        EXPECT_EQ(picture.pixels != nullptr, c.drawn) << c.html.substr(0, 80);
        EXPECT_EQ(why.empty(), c.drawn) << c.html.substr(0, 80) << ": " << why;
    }
}

// Pages whose cost the layout would pay before any check of ours ran: its
// selector matching, its table grid, one picture under many spellings. Each
// is refused from its markup, or drawn within the bounds.
std::string repeated(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

std::string nestedDivs(size_t depth) {
    return repeated("<div>", depth) + "字" + repeated("</div>", depth);
}

TEST_F(CCHtmlPageTest, HostileStylesAndSpansAreRefusedFromTheMarkup) {
    const PageCase cases[] = {
        // Descendant steps whose first matches nothing: every way up is tried.
        {"<style>p" + repeated(" div", 11) + "{color:red}</style>" + nestedDivs(40), "combinators"},
        {"<style>p" + repeated(" div", 8) + "{color:red}</style>" + nestedDivs(40), "tries"},
        {"<style>p" + repeated(" > div", 11) + "{color:red}</style>" + nestedDivs(40), "combinators"},
        {"<style>x" + repeated(" ~ p", 7) + " {color:red}</style>" + repeated("<p>字</p>", 300), "tries"},
        {"<style>b, x div div div div {color:red}</style>" + nestedDivs(60), "tries"},
        {"<style>@media screen { p" + repeated(" div", 8) + " {color:red} }</style>" + nestedDivs(40),
         "tries"},
        {"<style>." + std::string(kCCHtmlMaxSelectorBytes, 'c') + "{color:red}</style><p>字</p>", "longer"},
        {"<style>" + repeated("p{color:red}", kCCHtmlMaxStyleRules + 1) + "</style><p>字</p>", "rules"},
        {"<p style='color:red;" + repeated(" ", kCCHtmlMaxStyleAttributeBytes) + "'>字</p>",
         "style attribute"},
        // The same rules where they cost little: a comment, a short chain, tags
        // the page has few of.
        {"<style>/* p" + repeated(" div", 11) + " */ div p {color:red}</style>" + nestedDivs(40), nullptr},
        {"<style>ul li a, .notice p span {color:red}</style>" + nestedDivs(40), nullptr},
        {"<style>table tr td b i {color:red}</style>" + nestedDivs(60), nullptr},
        // Spans past the bound, as the layout reads the number.
        {"<table><tr><td colspan=20000000>x</td></tr></table>", "spans"},
        {"<table><tr><td colspan=2147483647>x</td></tr></table>", "spans"},
        {"<table><tr><td rowspan=99999999999999999999999>x</td></tr></table>", "spans"},
        {"<table><tr><td colspan=' -2'>x</td></tr></table>", "spans"},
        {"<table><tr><td colspan=abc>x</td></tr></table>", "spans"},
        {"<p colspan=4294967297>字</p>", "spans"},
        // A grid as wide as its widest row for every row.
        {"<table><tr><td colspan=1000>x</td></tr>" + repeated("<tr><td>x</td></tr>", 120) + "</table>",
         "grid"},
        {"<table><tr><td colspan=' +1000'>x</td></tr><tr><td>x</td></tr></table>", nullptr},
    };
    expectDrawnOrRefused(cases);
}

// Pages on which the layout did work no bound foresaw: the check and the
// layout read the sheet apart (an open comment, a brace inside brackets),
// sibling steps that walk every word, generated text. Each is refused.
TEST_F(CCHtmlPageTest, TheCheckReadsTheSheetsAsTheLayoutDoes) {
    const std::string steps12 = "p" + repeated(" div", 11);
    const std::string words = repeated("字 ", 26000);
    const PageCase cases[] = {
        // A comment never closed: the layout loops on it or reads on past it.
        {"<style> /*</style><p>hello</p>", "comment"},
        {"<style>/**/ /*</style><p>hello</p>", "comment"},
        {"<style>/* a */\n" + steps12 + "{color:red} /* " + steps12 + "{}</style>" + nestedDivs(40),
         "comment"},
        {"<style>p{color:red}</style><style>/*</style><p>字</p>", "comment"},
        // The selector runs to its brace, a closing brace in brackets among it.
        {"<style>q" + repeated(" div", 24) + ":not(}) {color:red}</style>" + nestedDivs(58), "combinators"},
        {"<style>div:not(}) p" + repeated(" div", 7) + " {color:red}</style>" + nestedDivs(58), "tries"},
        // A sibling step walks every word and space before it.
        {"<style>" + repeated("br+br,", 99) + "br+br{color:red}</style><p>" + words.substr(0, 20000) +
             repeated("<br>", 900) + "</p>",
         "tries"},
        {"<style>br~br{color:red}</style><p>" + words.substr(0, 30000) + repeated("<br>", 300) + "</p>",
         "tries"},
        {"<style>b:first-child{color:red}</style><p>" + words.substr(0, 30000) + repeated("<b>字</b>", 200) +
             "</p>",
         "tries"},
        // Generated text for every element.
        {"<style>*::before{content:\"" + words.substr(0, 20000) + "\"}</style>" + repeated("<p>字</p>", 900),
         "generate"},
        {"<style>p:after{ CONTENT : '" + repeated("x", 2000) + "'}</style>" + repeated("<p>字</p>", 200),
         "generate"},
        // What normal notices do still draws.
        {"<style>/* 公告 */ p{color:red} li+li{margin:2px} p::before{content:'• '}</style><ul><li>一</li>"
         "<li>二 三 四</li></ul>" +
             repeated("<p>字</p>", 100),
         nullptr},
    };
    expectDrawnOrRefused(cases);
}

// A dashed border millions of points long is drawn only where the page is,
// with its dashes where they fall along the whole side.
TEST_F(CCHtmlPageTest, BordersAreDrawnOnlyInsideThePagesCut) {
    const Rgb red{255, 0, 0};
    for (const char* style : {"dotted", "dashed", "solid"}) {
        const std::string page = "<body style='margin:0'><div style='border-left:4px " + std::string(style) +
                                 " #ff0000;height:20000000px;width:20000000px'>字</div></body>";
        ASSERT_TRUE(ccRenderHtmlPage(page, options, picture)) << style;
        EXPECT_EQ(picture.height, static_cast<unsigned>(kCCHtmlMaxPageHeight * options.scale));
        // The left band, 8 pixels wide: lit along all the cut, half of it or
        // more for dots and dashes, all of it when solid.
        size_t lit = 0;
        for (unsigned y = 0; y < picture.height; ++y)
            lit += near(picture.pixels.get() + static_cast<size_t>(y) * picture.width * 4 + 8, red) ? 1 : 0;
        if (std::string(style) == "solid")
            EXPECT_EQ(lit, picture.height) << style;
        else
            EXPECT_NEAR(static_cast<double>(lit) / picture.height, 0.5, 0.05) << style;
    }
}

// A page's picture is a regular file inside the folders pictures come from:
// no symlink leads out of them, or in (a link is never followed), and a fifo
// never blocks the page.
TEST_F(CCHtmlPageTest, APictureIsOnlyARegularFileInsideThePictureFolders) {
    const Rgb green{0, 200, 0}, magenta{255, 0, 255};
    testfiles::writeFile(folders.bundle("pics/green.png"), solidPNG(20, 20, green));
    testfiles::writeFile(folders.root + "/outside/secret.png", solidPNG(20, 20, magenta));
    std::filesystem::create_symlink(folders.root + "/outside/secret.png", folders.bundle("link.png"));
    std::filesystem::create_symlink(folders.root + "/outside", folders.bundle("linkdir"));
    std::filesystem::create_symlink(folders.bundle("pics/green.png"), folders.bundle("inner.png"));
    ASSERT_EQ(mkfifo(folders.bundle("fifo.png").c_str(), 0600), 0);
    options.pictureFolders = {folders.bundle()};
    const auto img = [](const std::string& src) { return "<img src='" + src + "' width=10 height=10>"; };
    LogCapture log;
    ASSERT_TRUE(ccRenderHtmlPage("<p>图</p>" + img("link.png") + img("linkdir/secret.png") +
                                     img("inner.png") + img("fifo.png") + img("pics/green.png"),
                                 options, picture));
    EXPECT_EQ(count([&](auto p) { return near(p, magenta); }), 0u) << "nothing from outside";
    EXPECT_GE(count([&](auto p) { return near(p, green); }), 18u * 18) << "the file inside draws";
    EXPECT_LT(count([&](auto p) { return near(p, green); }), 2u * 18 * 18) << "once: the link to it does not";
    EXPECT_EQ(log.count(CCLogLevel::Warning), 4u) << log.text();
}

TEST_F(CCHtmlPageTest, APictureIsDecodedOnceWhateverItsSpellingAndAPageHasAPixelBudget) {
    const Rgb green{0, 200, 0}, blue{0, 0, 255}, red{255, 0, 0};
    // Two pictures of half the budget each fill it; a third file is past it.
    const unsigned side = 1024;
    static_assert(2ull * 1024 * 1024 == kCCHtmlMaxPicturePixels);
    testfiles::writeFile(folders.bundle("pics/green.png"), solidPNG(side, side, green));
    testfiles::writeFile(folders.bundle("pics/blue.png"), solidPNG(side, side, blue));
    testfiles::writeFile(folders.bundle("pics/red.png"), solidPNG(4, 4, red));
    const auto img = [](const std::string& src) { return "<img src='" + src + "' width=10 height=10>"; };

    LogCapture log;
    std::string page = "<p>图</p>";
    for (const char* src : {"pics/green.png", "./pics/green.png", "pics//green.png", "././pics/./green.png",
                            "pics/../pics/green.png", "pics/green.png"})
        page += img(src);
    ASSERT_TRUE(ccRenderHtmlPage(page + img("pics/blue.png"), options, picture));
    // 10 x 10 points at scale 2 each; the edges of a scaled picture blend.
    EXPECT_GE(count([&](auto p) { return near(p, green); }), 5u * 18 * 18)
        << "every spelling but the climbing one draws, from one decoded file";
    EXPECT_GE(count([&](auto p) { return near(p, blue); }), 18u * 18) << "and the budget holds another";
    EXPECT_EQ(log.count(CCLogLevel::Warning), 0u) << log.text();

    ASSERT_TRUE(ccRenderHtmlPage(page + img("pics/blue.png") + img("pics/red.png") + img("./pics/red.png") +
                                     img("pics/missing.png") + img("./pics/missing.png"),
                                 options, picture));
    EXPECT_EQ(count([&](auto p) { return near(p, red); }), 0u) << "past the budget";
    EXPECT_GE(count([&](auto p) { return near(p, blue); }), 18u * 18);
    EXPECT_EQ(log.count(CCLogLevel::Warning), 2u) << log.text(); // the budget once, the missing file once
}

TEST_F(CCHtmlPageTest, ALongPageIsCutAtItsBound) {
    const std::string page =
        "<div style='height:" + std::to_string(kCCHtmlMaxPageHeight * 2) + "px'>长</div>";
    ASSERT_TRUE(ccRenderHtmlPage(page, options, picture));
    EXPECT_EQ(picture.height, static_cast<unsigned>(kCCHtmlMaxPageHeight * options.scale));
}

} // namespace
