// The desktop web view's reading of an untrusted page as text: text and web
// links only.
#include "app/shell/WebPageText.h"

#include <gtest/gtest.h>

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
    // The bound counts every run and never cuts a character; what it cut is
    // marked, in plain text.
    const Runs cut = htmlToRuns("一<a href=\"https://f\">二三</a>", 7);
    EXPECT_EQ(cut, (Runs{{"一", ""}, {"二", "https://f"}, {kWebTextCutMark, ""}}));
    EXPECT_EQ(htmlToRuns("<p>一二</p><p>三</p>", 6), (Runs{{std::string("一二") + kWebTextCutMark, ""}}));
    EXPECT_EQ(htmlToRuns("<p>一二</p>", 6), (Runs{{"一二", ""}})) << "nothing cut, nothing marked";
    EXPECT_EQ(runsToText(htmlToRuns("<p>一</p><p>二</p>", 100)), "一\n二");
}

// Only the page's first kWebTextMaxPageBytes are read (a longer page's text
// ends with the cut mark), and each byte once:
// pages of many style blocks or of one tag with many attributes (which made
// the old search copy the rest of the page at every step) are read at once.
TEST(WebPageTextTest, OnlyThePagesStartIsReadOnce) {
    const auto repeat = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i)
            out += part;
        return out;
    };
    const std::string mark = kWebTextCutMark;
    const struct {
        std::string html;
        Runs runs;
    } cases[] = {
        {"<p>notice</p>" + repeat("<style></style>", 70000), {{"notice\n" + mark, ""}}},
        {"<p>notice</p><a " + repeat("href ", 200000) + ">x</a>", {{"notice\n" + mark, ""}}},
        {"<a " + repeat("HREF ", 1000) + "href='https://g.example'>g</a>", {{"g", "https://g.example"}}},
        {"<p>前</p><!--" + std::string(kWebTextMaxPageBytes, ' ') + "--><p>后</p>", {{"前\n" + mark, ""}}},
        {"<p>前</p><style>" + std::string(kWebTextMaxPageBytes, 'x') + "</style>后", {{"前\n" + mark, ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlToRuns(c.html, 1 << 20), c.runs) << c.html.substr(0, 60);
}

} // namespace
