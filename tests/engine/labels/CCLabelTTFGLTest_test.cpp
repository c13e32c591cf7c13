// Text labels rendered through the text rasteriser into textures of their own
// and drawn by the director into the headless GL context.
#include "engine/labels/CCLabelTTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/director/CCConfiguration.h"
#include "engine/labels/CCLabelColumn.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCTextRoom.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// Before anything asks fontconfig for a font.
const bool kTestFonts = (testfiles::useTestFonts(), true);

class CCLabelTTFGLTest : public HeadlessDirectorTest {
protected:
    CCFramePixels drawCentred(CCNode* label) {
        CCScene* scene = CCScene::node();
        label->setPosition(CCPoint(director->getWinSize().width / 2, director->getWinSize().height / 2));
        scene->addChild(label);
        return drawFrame(scene);
    }
};

TEST_F(CCLabelTTFGLTest, AChineseGoldLabel) {
    ASSERT_TRUE(start(240, 64, 1.f, 0x28508CFF));
    CCLabelTTF* label =
        CCLabelTTF::labelWithString("金币 幻兽 x99", "Helvetica-Bold", 28, CCImage::kStyleGold);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getTexture(), nullptr);
    // The label is exactly as large as its text.
    EXPECT_TRUE(label->getContentSizeInPixels().equalToSize(label->getTexture()->getContentSizeInPixels()));
    EXPECT_TRUE(golden::matches(drawCentred(label), "label_ttf_chinese_gold"));
}

TEST_F(CCLabelTTFGLTest, OnlyANewTextMakesANewTexture) {
    ASSERT_TRUE(start(64, 32));
    CCLabelTTF* label = CCLabelTTF::labelWithString("99", "Helvetica", 20, 0);
    ASSERT_NE(label, nullptr);
    CCTexture2D* texture = label->getTexture();
    label->setString("99", CCImage::kStyleShadow); // another style, same text: unchanged
    EXPECT_EQ(label->getTexture(), texture);
    EXPECT_STREQ(label->getString(), "99");
    CCLabelProtocol* protocol = label->asLabelProtocol();
    protocol->setString("100");
    EXPECT_NE(label->getTexture(), texture);
    EXPECT_STREQ(protocol->getString(), "100");
}

// The game never styles boxed text: a box renders plain whatever style is asked.
TEST_F(CCLabelTTFGLTest, ABoxedLabelRendersPlain) {
    ASSERT_TRUE(start(160, 60, 1.f, 0x000000FF));
    auto boxed = [](int style) {
        return CCLabelTTF::labelWithString("Box 文字", CCSize(140, 40), CCTextAlignmentLeft, "Helvetica", 22,
                                           style);
    };
    CCFramePixels plain = drawCentred(boxed(CCImage::kStyleWhite));
    CCFramePixels gold = drawCentred(boxed(CCImage::kStyleGold));
    EXPECT_EQ(plain.rgba, gold.rgba);
    CCLabelTTF* label = boxed(0);
    EXPECT_TRUE(label->getContentSize().equalToSize(CCSize(140, 40)));
}

TEST_F(CCLabelTTFGLTest, SizesAreDoubledInPixelsAtContentScale2) {
    ASSERT_TRUE(start(64, 32, 2.f));
    CCLabelTTF* label = CCLabelTTF::labelWithString("Ag", "Helvetica", 24, 0);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getFontSize(), 48.f);
    CCTexture2D reference;
    ASSERT_TRUE(reference.initWithString("Ag", "Helvetica", 48, 0));
    const CCSize pixels = reference.getContentSizeInPixels();
    EXPECT_TRUE(label->getContentSizeInPixels().equalToSize(pixels));
    EXPECT_TRUE(label->getContentSize().equalToSize(CCSize(pixels.width / 2, pixels.height / 2)));

    CCLabelTTF* boxed =
        CCLabelTTF::labelWithString("Ag", CCSize(30, 10), CCTextAlignmentRight, "Helvetica", 8, 0);
    EXPECT_TRUE(boxed->getDimensions().equalToSize(CCSize(60, 20)));
    EXPECT_TRUE(boxed->getContentSize().equalToSize(CCSize(30, 10)));
}

// A text that cannot become a texture leaves an empty label that draws nothing.
TEST_F(CCLabelTTFGLTest, TextThatCannotBeRenderedShowsNothing) {
    ASSERT_TRUE(start(32, 32, 1.f, 0x000000FF));
    // Each made just before it is drawn: a frame drains the autoreleased labels.
    const struct {
        const char* name;
        CCLabelTTF* (*make)();
    } cases[] = {
        {"box beyond the texture limits",
         [] {
             return CCLabelTTF::labelWithString("x", CCSize(20000, 20000), CCTextAlignmentCenter, "Helvetica",
                                                20, 0);
         }},
        {"invalid UTF-8", [] { return CCLabelTTF::labelWithString("bad \xff\xfe", "Helvetica", 20, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCLabelTTF* label = c.make();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTexture(), nullptr);
        EXPECT_TRUE(label->getContentSize().equalToSize(CCSizeZero));
        CCFramePixels frame = drawCentred(label);
        EXPECT_EQ(frame.pixelAt(16, 16), 0x000000FFu);
    }
    // Null and empty texts make empty labels too.
    CCLabelTTF* empty = CCLabelTTF::labelWithString(nullptr, "Helvetica", 20, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getString(), "");
    EXPECT_EQ(empty->getContentSize().width, 0.f);
}

// A text from outside may be of any length: a label keeps and draws only what
// its box shows, ending in the mark, and the same huge text set again is the
// same text.
TEST_F(CCLabelTTFGLTest, AHugeTextShowsWhatItsBoxHoldsEndingInTheMark) {
    ASSERT_TRUE(start(320, 80, 1.f, 0x000000FF));
    std::string huge;
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20))
        huge += "幻兽 words ";
    const struct {
        const char* name;
        CCSize box; // points; zero: no box
    } cases[] = {
        {"a gift title's box", CCSize(280, 34)},
        {"an alert message's box", CCSize(230, 85)},
        {"a width only", CCSize(300, 0)},
        {"no box", CCSizeZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCLabelTTF* label =
            c.box.equalToSize(CCSizeZero)
                ? CCLabelTTF::labelWithString(huge.c_str(), "Helvetica", 20, 0)
                : CCLabelTTF::labelWithString(huge.c_str(), c.box, CCTextAlignmentLeft, "Helvetica", 20, 0);
        ASSERT_NE(label, nullptr);
        const std::string shown = label->getString();
        const CCTextRoom room = ccTextRoom(static_cast<int>(c.box.width), static_cast<int>(c.box.height), 20);
        ASSERT_LE(shown.size(), ccTextRoomBytes(room));
        ASSERT_GT(shown.size(), kTextCutMark.size());
        EXPECT_EQ(shown.substr(shown.size() - kTextCutMark.size()), kTextCutMark);
        EXPECT_EQ(
            huge.compare(0, shown.size() - kTextCutMark.size(), shown, 0, shown.size() - kTextCutMark.size()),
            0);
        if (c.box.width > 0 && c.box.height > 0) {
            ASSERT_NE(label->getTexture(), nullptr);
            EXPECT_TRUE(label->getContentSize().equalToSize(c.box));
        }
        CCTexture2D* texture = label->getTexture();
        label->setString(huge.c_str());
        EXPECT_EQ(label->getTexture(), texture);
        EXPECT_EQ(label->getString(), shown);
    }
    // A text that fits is kept whole, with no mark.
    CCLabelTTF* fitting =
        CCLabelTTF::labelWithString("幻兽 words", CCSize(280, 34), CCTextAlignmentLeft, "Helvetica", 20, 0);
    ASSERT_NE(fitting, nullptr);
    EXPECT_STREQ(fitting->getString(), "幻兽 words");
}

// A line too long for a label without a box loses only its own end: the
// lines after it are kept and drawn.
TEST_F(CCLabelTTFGLTest, ALongUnwrappedLineIsCutAloneAndTheNextLinesShow) {
    ASSERT_TRUE(start(320, 80, 1.f, 0x000000FF));
    CCLabelTTF* one = CCLabelTTF::labelWithString("Second line", "Helvetica", 24, 0);
    CCLabelTTF* label =
        CCLabelTTF::labelWithString((std::string(200, 'x') + "\nSecond line").c_str(), "Helvetica", 24, 0);
    ASSERT_NE(label, nullptr);
    const std::string shown = label->getString();
    const std::string ending = std::string(kTextCutMark) + "\nSecond line";
    ASSERT_GT(shown.size(), ending.size());
    EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending);
    EXPECT_EQ(shown.find_first_not_of('x'), shown.size() - ending.size()) << "the long line's head";
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * one->getContentSize().height);
}

// A text of more lines than one label holds, as a column of labels: all of
// one width, none cut, each texture one the GL holds and as tall as the
// column said before it was made, the lines in order up to the column's
// bound and then the mark.
TEST_F(CCLabelTTFGLTest, AColumnOfLabelsHoldsEveryLineUpToItsBound) {
    ASSERT_TRUE(start(320, 80, 2.f, 0x000000FF));
    auto rules = [](int count) {
        std::string text;
        for (int i = 1; i <= count; ++i)
            text += "Rule " + std::to_string(i) + (i < count ? "\n" : "");
        return text;
    };
    const int glMax = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    const struct {
        int rules;
        size_t mostLines;
        const char* last; // the last label's last line
        bool cut;
    } cases[] = {{80, 600, "Rule 80", false}, {700, 600, "…", true}, {3, 600, "Rule 3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        const CCLabelColumn column(rules(c.rules).c_str(), 150, CCTextAlignmentLeft, "Helvetica", 12,
                                   c.mostLines);
        ASSERT_GT(column.labelCount(), 0u);
        EXPECT_EQ(column.cut(), c.cut);
        EXPECT_EQ(column.lines(), std::min<size_t>(c.rules, c.mostLines));
        std::string shown;
        for (size_t i = 0; i < column.labelCount(); ++i) {
            CCLabelTTF* label = column.makeLabel(i);
            ASSERT_NE(label, nullptr);
            ASSERT_NE(label->getTexture(), nullptr);
            EXPECT_LE(label->getTexture()->getPixelsHigh(), static_cast<unsigned>(glMax));
            EXPECT_EQ(label->getContentSize().width, column.width());
            EXPECT_EQ(label->getContentSize().height, column.labelHeight(i)) << i;
            shown += std::string(label->getString()) + "\n";
        }
        EXPECT_EQ(column.makeLabel(column.labelCount()), nullptr);
        shown.pop_back();
        EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), c.last);
        if (!c.cut)
            EXPECT_EQ(shown, rules(c.rules)) << "every line, in order, none cut";
        else
            EXPECT_EQ(shown.substr(0, shown.rfind('\n')), rules(static_cast<int>(c.mostLines) - 1));
    }
    EXPECT_GT(CCLabelColumn(rules(80).c_str(), 150, CCTextAlignmentLeft, "Helvetica", 12, 600).labelCount(),
              1u)
        << "80 lines take more than one label";
    EXPECT_EQ(CCLabelColumn("", 150, CCTextAlignmentLeft, "Helvetica", 12, 600).labelCount(), 0u);
}

} // namespace
