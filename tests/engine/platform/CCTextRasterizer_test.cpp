#include "engine/platform/CCTextRasterizer.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/CCFontTable.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCTextRoom.h"
#include "tests/engine/TestFiles.h"

namespace {

// Before anything asks fontconfig for a font.
const bool kTestFonts = (testfiles::useTestFonts(), true);

const char* const kOutput = QM_TEST_OUTPUT_DIR;

struct Text {
    Text(const char* text, int style = 0, const char* font = "Helvetica", int boxWidth = 0, int boxHeight = 0,
         int align = 0x33, int size = 24) {
        ok = ccRasterizeText(text, boxWidth, boxHeight, align, font, size, style, bitmap);
    }
    const unsigned char* at(unsigned x, unsigned y) const {
        return bitmap.pixels.get() + (y * bitmap.width + x) * 4;
    }
    // Horizontal extent of the ink: first and last column with any alpha.
    std::pair<int, int> inkColumns() const {
        int first = -1, last = -1;
        for (unsigned x = 0; x < bitmap.width; ++x)
            for (unsigned y = 0; y < bitmap.height; ++y)
                if (at(x, y)[3]) {
                    if (first < 0)
                        first = static_cast<int>(x);
                    last = static_cast<int>(x);
                    break;
                }
        return {first, last};
    }
    // The longest row of solid ink (alpha above half) anywhere in the bitmap.
    unsigned longestInkRun() const {
        unsigned longest = 0;
        for (unsigned y = 0; y < bitmap.height; ++y) {
            unsigned run = 0;
            for (unsigned x = 0; x < bitmap.width; ++x) {
                run = at(x, y)[3] > 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }
    // The sum of the alpha: how much of the text is drawn.
    long ink() const {
        long sum = 0;
        for (unsigned p = 0; p < bitmap.width * bitmap.height; ++p)
            sum += bitmap.pixels[p * 4 + 3];
        return sum;
    }
    bool samePixels(const Text& other) const {
        return bitmap.width == other.bitmap.width && bitmap.height == other.bitmap.height &&
               std::equal(bitmap.pixels.get(), bitmap.pixels.get() + bitmap.width * bitmap.height * 4,
                          other.bitmap.pixels.get());
    }
    bool ok;
    CCTextBitmap bitmap;
};

TEST(CCTextRasterizerTest, SizesFollowTheLinesTheBoxAndTheShadow) {
    Text one("Ag");
    ASSERT_TRUE(one.ok);
    const unsigned lineHeight = one.bitmap.height;
    EXPECT_GT(one.bitmap.width, 0u);
    EXPECT_GE(lineHeight, 24u);

    Text three("Ag\nA much longer second line\nAg");
    EXPECT_EQ(three.bitmap.height, 3 * lineHeight);
    EXPECT_GT(three.bitmap.width, 2 * one.bitmap.width);

    // A line spanning between two and three box widths takes as many lines
    // as its words wrap into (at least three), every one of them drawn: the
    // wrapped text has the ink of the whole line.
    Text longLine("A line of text that is long enough to wrap");
    const int box = static_cast<int>(longLine.bitmap.width) / 3 + 2;
    Text boxed("A line of text that is long enough to wrap", 0, "Helvetica", box);
    EXPECT_EQ(boxed.bitmap.width, static_cast<unsigned>(box));
    EXPECT_GE(boxed.bitmap.height, 3 * lineHeight);
    EXPECT_EQ(boxed.bitmap.height % lineHeight, 0u);
    EXPECT_NEAR(static_cast<double>(boxed.ink()), static_cast<double>(longLine.ink()), longLine.ink() * 0.02);

    Text fixed("Ag", 0, "Helvetica", 200, 50);
    EXPECT_EQ(fixed.bitmap.width, 200u);
    EXPECT_EQ(fixed.bitmap.height, 50u);

    // An empty text is one line high and has no width (and so no pixels).
    Text empty("");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.bitmap.width, 0u);
    EXPECT_EQ(empty.bitmap.height, lineHeight);
    EXPECT_EQ(empty.bitmap.pixels, nullptr);
}

// Style 2 is style 0 moved 5 pixels in, on a bitmap 10 larger each way, with a
// black shadow around the glyphs.
TEST(CCTextRasterizerTest, TheShadowStyleGrowsByTenAndDrawsFivePixelsIn) {
    Text plain("Shadow 99", 0);
    Text shadow("Shadow 99", 2);
    ASSERT_TRUE(plain.ok && shadow.ok);
    ASSERT_EQ(shadow.bitmap.width, plain.bitmap.width + 10);
    ASSERT_EQ(shadow.bitmap.height, plain.bitmap.height + 10);
    int shadowOnly = 0;
    for (unsigned y = 0; y < plain.bitmap.height; ++y)
        for (unsigned x = 0; x < plain.bitmap.width; ++x) {
            const unsigned char* p = plain.at(x, y);
            const unsigned char* s = shadow.at(x + 5, y + 5);
            // The white of the glyphs is the same; the shadow only adds alpha.
            ASSERT_EQ(s[0], p[0]) << x << "," << y;
            EXPECT_GE(s[3], p[3]);
            if (p[3] == 0 && s[3] > 0)
                ++shadowOnly;
        }
    EXPECT_GT(shadowOnly, 50);
    int margin = 0; // the shadow spreads into the 5-pixel margin
    for (unsigned y = 0; y < shadow.bitmap.height; ++y)
        for (unsigned x = 0; x < 5; ++x)
            margin += shadow.at(x, y)[3] > 0;
    EXPECT_GT(margin, 0);
}

TEST(CCTextRasterizerTest, EachStyleHasItsColours) {
    Text white("Gold 99\nline two", 0);
    Text gold("Gold 99\nline two", 1);
    Text black("Gold 99\nline two", 3);
    ASSERT_TRUE(white.ok && gold.ok && black.ok);
    ASSERT_EQ(gold.bitmap.width, white.bitmap.width);
    const unsigned height = white.bitmap.height;
    int full = 0, glow = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < white.bitmap.width; ++x) {
            const unsigned char* w = white.at(x, y);
            const unsigned char* g = gold.at(x, y);
            const unsigned char* b = black.at(x, y);
            // White and black: one colour, coverage as alpha.
            ASSERT_TRUE(w[0] == w[3] && w[1] == w[3] && w[2] == w[3]);
            ASSERT_TRUE(b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == w[3]);
            if (w[3] == 255) {
                // Inside the glyphs: the gradient, dark gold at the top, pale at the bottom.
                ++full;
                const float t = (height - y - 0.5f) / height;
                const int expected[3] = {static_cast<int>(240 + (157 - 240) * t + 0.5f),
                                         static_cast<int>(230 + (113 - 230) * t + 0.5f),
                                         static_cast<int>(184 + (25 - 184) * t + 0.5f)};
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(g[c], expected[c], 1) << x << "," << y;
                EXPECT_EQ(g[3], 255);
            } else if (w[3] == 0 && g[3] > 0) {
                // Around them: a dark-grey glow (one third white, premultiplied).
                ++glow;
                ASSERT_TRUE(g[0] == g[1] && g[1] == g[2]);
                EXPECT_NEAR(g[0] * 3, g[3], 3);
            }
        }
    EXPECT_GT(full, 100);
    EXPECT_GT(glow, 100);
}

TEST(CCTextRasterizerTest, AlignmentPlacesTheLinesInTheBox) {
    Text left("Hi", 0, "Helvetica", 300, 0, 0x31);
    Text centre("Hi", 0, "Helvetica", 300, 0, 0x33);
    Text right("Hi", 0, "Helvetica", 300, 0, 0x32);
    Text other("Hi", 0, "Helvetica", 300, 0, 0x30); // any other value is left
    auto [leftFirst, leftLast] = left.inkColumns();
    auto [centreFirst, centreLast] = centre.inkColumns();
    auto [rightFirst, rightLast] = right.inkColumns();
    EXPECT_LT(leftFirst, 5);
    EXPECT_GT(rightLast, 294);
    EXPECT_NEAR(centreFirst + centreLast, 300, 4);
    EXPECT_EQ(rightLast - rightFirst, leftLast - leftFirst);
    EXPECT_TRUE(other.samePixels(left));
}

// A word longer than its box (an address, a link) is cut where the box ends
// and carries on below, with no hyphen that would read as part of it: a
// word of "l"s, plain stems, shows no bar wider than a stem on any line.
TEST(CCTextRasterizerTest, AWordCutAtTheBoxEdgeGetsNoHyphen) {
    Text stem("l", 0, "Helvetica", 0, 0, 0x31);
    const std::string word(40, 'l');
    Text cut(word.c_str(), 0, "Helvetica", 120, 0, 0x31);
    ASSERT_TRUE(stem.ok && cut.ok);
    ASSERT_GE(cut.bitmap.height, 2 * stem.bitmap.height) << "the word was cut";
    EXPECT_LE(cut.longestInkRun(), stem.longestInkRun() + 1);
}

// Chinese comes from the CJK fallback font: drawn glyphs, not boxes for missing ones.
TEST(CCTextRasterizerTest, ChineseTextRendersInEveryMappedFont) {
    const char* const chinese = "金币不足，请充值";
    size_t count = 0;
    const CCFontMapping* table = ccFontTable(&count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].name);
        Text text(chinese, 0, table[i].name);
        ASSERT_TRUE(text.ok);
        int ink = 0;
        for (unsigned p = 0; p < text.bitmap.width * text.bitmap.height; ++p)
            ink += text.bitmap.pixels[p * 4 + 3] > 128;
        EXPECT_GT(ink, 200);

        CCFontFace face = ccResolveFont(table[i].name);
        PangoLayout* layout =
            pango_layout_new(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        PangoFontDescription* description =
            pango_font_description_from_string((face.families + " 24px").c_str());
        pango_layout_set_font_description(layout, description);
        pango_layout_set_text(layout, chinese, -1);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
        pango_font_description_free(description);
        g_object_unref(pango_layout_get_context(layout));
        g_object_unref(layout);
    }
}

TEST(CCTextRasterizerTest, EveryFontNameLandsOnAnInstalledFont) {
    size_t count = 0;
    const CCFontMapping* table = ccFontTable(&count);
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fonts);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].name);
        PangoFontDescription* wanted = pango_font_description_new();
        pango_font_description_set_family(wanted, table[i].family);
        pango_font_description_set_weight(wanted, table[i].bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        PangoFont* font = pango_font_map_load_font(fonts, context, wanted);
        ASSERT_NE(font, nullptr);
        PangoFontDescription* got = pango_font_describe(font);
        EXPECT_STREQ(pango_font_description_get_family(got), table[i].family);
        EXPECT_EQ(pango_font_description_get_weight(got),
                  table[i].bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_free(got);
        pango_font_description_free(wanted);
        g_object_unref(font);
    }
    g_object_unref(context);

    // Unknown names render in the stand-in; weights and families tell apart.
    EXPECT_TRUE(Text("Ag 12", 0, "NoSuchFont-Bold").samePixels(Text("Ag 12", 0, "MarkerFelt-Wide")));
    EXPECT_TRUE(Text("Ag 12", 0, nullptr).samePixels(Text("Ag 12", 0, "MarkerFelt-Wide")));
    EXPECT_FALSE(Text("Ag 12", 0, "Helvetica-Bold").samePixels(Text("Ag 12", 0, "Helvetica")));
    EXPECT_FALSE(Text("Ag 12", 0, "DejaVu Serif").samePixels(Text("Ag 12", 0, "Helvetica")));
}

TEST(CCTextRasterizerTest, FontFilesShippedInTheBundleAreUsed) {
    testfiles::GameFolders folders;
    std::filesystem::create_directories(folders.bundle("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                               folders.bundle("fonts/Game.ttf"));
    EXPECT_EQ(ccResolveFont("fonts/Game.ttf").families.rfind("DejaVu Serif,", 0), 0u);
    EXPECT_TRUE(Text("Ag 12", 0, "fonts/Game.ttf").samePixels(Text("Ag 12", 0, "DejaVu Serif")));
    // A font file the bundle lacks falls back like any unknown name.
    EXPECT_TRUE(Text("Ag 12", 0, "fonts/Missing.ttf").samePixels(Text("Ag 12", 0, "MarkerFelt-Wide")));
}

TEST(CCTextRasterizerTest, UnusableRequestsFail) {
    CCTextBitmap bitmap;
    EXPECT_FALSE(ccRasterizeText(nullptr, 0, 0, 0x33, "Helvetica", 24, 0, bitmap));
    EXPECT_FALSE(ccRasterizeText("bad \xff\xfe utf-8", 0, 0, 0x33, "Helvetica", 24, 0, bitmap));
    EXPECT_FALSE(ccRasterizeText("size", 0, 0, 0x33, "Helvetica", 0, 0, bitmap));
    EXPECT_FALSE(ccRasterizeText("box", 70000, 0, 0x33, "Helvetica", 24, 0, bitmap));
    EXPECT_FALSE(ccRasterizeText("box", 20000, 20000, 0x33, "Helvetica", 24, 0, bitmap));
    EXPECT_EQ(bitmap.pixels, nullptr);
    EXPECT_EQ(bitmap.width, 0u);
}

// The text of many lines a scrolling view shows as a column of labels: split
// where its drawn lines start, each strip laid out alone draws its share of
// the lines, and together they draw every line of the text in its order.
TEST(CCTextRasterizerTest, StripsHoldEveryLineOfALongTextInTheirOrder) {
    const int lineHeight = static_cast<int>(Text("Ag").bitmap.height);
    std::string text;
    for (int i = 1; i <= 60; ++i)
        text += "Rule " + std::to_string(i) + ": a rule long enough to wrap in a narrow box\n";
    text += "\n\nThe end";
    CCTextStrips strips;
    ASSERT_TRUE(ccSplitTextIntoStrips(text, 300, "Helvetica", 24, 7, 600, strips));
    EXPECT_FALSE(strips.cut);
    EXPECT_EQ(strips.width, 300) << "its lines wrap";
    EXPECT_GT(strips.lines, 120u) << "more lines than one label holds";
    size_t lines = 0;
    std::string joined;
    ASSERT_EQ(strips.heights.size(), strips.strips.size());
    for (size_t i = 0; i < strips.strips.size(); ++i) {
        const std::string& strip = strips.strips[i];
        CCTextExtent extent;
        ASSERT_TRUE(ccMeasureText(strip.c_str(), 300, 0, "Helvetica", 24, extent));
        EXPECT_EQ(extent.height, strips.heights[i]) << "as tall as the split said: " << strip;
        EXPECT_EQ(extent.height % lineHeight, 0) << strip;
        const size_t stripLines = static_cast<size_t>(extent.height / lineHeight);
        EXPECT_LE(stripLines, 7u) << strip;
        lines += stripLines;
        joined += strip;
    }
    EXPECT_EQ(lines, strips.lines);
    // Nothing lost, nothing twice: the same characters but the breaks that
    // end the strips.
    auto letters = [](std::string t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\n' || c == ' '; }), t.end());
        return t;
    };
    EXPECT_EQ(letters(joined), letters(text));
    EXPECT_EQ(strips.strips.back().substr(strips.strips.back().size() - 7), "The end");

    // A word longer than many lines goes on from line to line whole: every
    // strip but the last holds seven full lines of it.
    const std::string word(3000, 'a');
    ASSERT_TRUE(ccSplitTextIntoStrips(word, 300, "Helvetica", 24, 7, 600, strips));
    ASSERT_GT(strips.strips.size(), 2u);
    joined.clear();
    for (size_t i = 0; i < strips.strips.size(); ++i) {
        joined += strips.strips[i];
        if (i + 1 < strips.strips.size()) {
            EXPECT_EQ(strips.strips[i].size(), strips.strips[0].size()) << i;
            EXPECT_EQ(strips.strips[i].size() % 7, 0u) << i;
        }
    }
    EXPECT_EQ(joined, word);
}

// A view shows a stated number of lines: past them the text ends in a line of
// the mark, and a text of megabytes is read and laid out no further than
// those lines hold.
TEST(CCTextRasterizerTest, StripsEndInAMarkPastTheViewsLines) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "Rule " + std::to_string(i) + "\n";
    CCTextStrips strips;
    ASSERT_TRUE(ccSplitTextIntoStrips(text, 300, "Helvetica", 24, 7, 20, strips));
    EXPECT_TRUE(strips.cut);
    EXPECT_EQ(strips.lines, 20u);
    std::string joined;
    for (const std::string& strip : strips.strips)
        joined += strip + "\n";
    EXPECT_NE(joined.find("Rule 19\n"), std::string::npos);
    EXPECT_EQ(joined.find("Rule 20"), std::string::npos);
    const std::string markLine = "\n…\n";
    EXPECT_EQ(joined.substr(joined.size() - markLine.size()), markLine) << "the mark is a line of its own";

    std::string huge;
    while (huge.size() < (4u << 20))
        huge += "幻兽 words ";
    ASSERT_TRUE(ccSplitTextIntoStrips(huge, 300, "Helvetica", 24, 40, 600, strips));
    EXPECT_TRUE(strips.cut);
    EXPECT_LE(strips.lines, 600u);
    size_t bytes = 0;
    for (const std::string& strip : strips.strips)
        bytes += strip.size();
    EXPECT_LE(bytes, ccTextRoomBytes(ccTextRoomOfLines(300, 601, 24)));
}

TEST(CCTextRasterizerTest, StripsKeepEmptyLinesAndRefuseWhatNoLabelShows) {
    CCTextStrips strips;
    ASSERT_TRUE(ccSplitTextIntoStrips("a\n\n\nb", 300, "Helvetica", 24, 1, 600, strips));
    EXPECT_EQ(strips.strips, (std::vector<std::string>{"a", " ", " ", "b"}));
    ASSERT_TRUE(ccSplitTextIntoStrips("Short", 300, "Helvetica", 24, 7, 600, strips));
    EXPECT_EQ(strips.strips, std::vector<std::string>{"Short"});
    EXPECT_EQ(strips.width, static_cast<int>(Text("Short").bitmap.width)) << "as wide as its line";
    EXPECT_FALSE(ccSplitTextIntoStrips("bad \xff\xfe", 300, "Helvetica", 24, 7, 600, strips));
    EXPECT_FALSE(ccSplitTextIntoStrips("no width", 0, "Helvetica", 24, 7, 600, strips));
    EXPECT_FALSE(ccSplitTextIntoStrips("no lines", 300, "Helvetica", 24, 0, 600, strips));
    EXPECT_TRUE(strips.strips.empty());
}

TEST(CCTextRasterizerTest, ImagesFromTextArePremultipliedRGBA) {
    CCImage image;
    ASSERT_TRUE(image.initWithString("Level 12", 0, 0, CCImage::kAlignCenter, "Helvetica-Bold", 20, 2));
    EXPECT_GT(image.getWidth(), 10);
    EXPECT_EQ(image.getBitsPerComponent(), 8);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_TRUE(image.isPremultipliedAlpha());
    ASSERT_NE(image.getData(), nullptr);
    EXPECT_FALSE(image.initWithString(nullptr, 0, 0, CCImage::kAlignCenter, "Helvetica", 20, 0));
    EXPECT_EQ(image.getData(), nullptr);
}

// The four styles over a blue ground, compared with the reviewed picture in
// tests/data; the rendered sheet is always written out for a look.
TEST(CCTextRasterizerTest, StylesMatchTheReviewedPicture) {
    const unsigned width = 280;
    std::vector<Text> texts;
    unsigned height = 0;
    for (int style = 0; style < 4; ++style) {
        texts.emplace_back("Gold 金币 x99\nSecond line", style, "Helvetica-Bold", 0, 0, 0x33, 32);
        ASSERT_TRUE(texts.back().ok);
        ASSERT_LE(texts.back().bitmap.width, width);
        height += texts.back().bitmap.height;
    }
    std::vector<unsigned char> sheet(width * height * 3);
    for (size_t i = 0; i < sheet.size(); i += 3)
        sheet[i] = 40, sheet[i + 1] = 90, sheet[i + 2] = 160;
    unsigned top = 0;
    for (const Text& text : texts) {
        for (unsigned y = 0; y < text.bitmap.height; ++y)
            for (unsigned x = 0; x < text.bitmap.width; ++x) {
                const unsigned char* source = text.at(x, y);
                unsigned char* ground = &sheet[((top + y) * width + x) * 3];
                for (int c = 0; c < 3; ++c)
                    ground[c] = static_cast<unsigned char>(source[c] + ground[c] * (255 - source[3]) / 255);
            }
        top += text.bitmap.height;
    }
    std::string png = testfiles::encodePNG(width, height, PNG_COLOR_TYPE_RGB, 8, sheet);
    testfiles::writeFile(std::string(kOutput) + "/text_styles.png", png);

    CCImage reviewed;
    ASSERT_TRUE(reviewed.initWithImageFile(QM_TEST_DATA_DIR "/text_styles.png")) << "see " << kOutput;
    ASSERT_EQ(reviewed.getWidth(), width);
    ASSERT_EQ(reviewed.getHeight(), height);
    int worst = 0;
    long total = 0;
    for (size_t i = 0; i < width * height; ++i)
        for (int c = 0; c < 3; ++c) {
            int difference = std::abs(reviewed.getData()[i * 4 + c] - sheet[i * 3 + c]);
            worst = std::max(worst, difference);
            total += difference;
        }
    EXPECT_LE(worst, 48) << "actual picture in " << kOutput << "/text_styles.png";
    EXPECT_LE(static_cast<double>(total) / (width * height * 3), 0.5) << "actual picture in " << kOutput;
}

} // namespace
