// Character-map labels: the quads of their characters, resizing, and how they
// look.
#include "engine/labels/CCLabelAtlas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/support/CCTextRoom.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/textures/TestArt.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

using testart::kCellH;
using testart::kCellW;
using testart::kFirstChar;

// Every test calls start() before it makes a label, since a label loads its map into a GL texture.
// gtest builds a new fixture for each test, so each one writes its own digits.png.
class CCLabelAtlasGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        testart::writeDigitMap(folders.bundle("digits.png"));
    }
    // Gives null when the label cannot be made, so callers check before use. They do not release
    // the result, unlike the labels they make with new.
    CCLabelAtlas* label(const char* text) {
        return CCLabelAtlas::labelWithString(text, "digits.png", kCellW, kCellH, kFirstChar);
    }
    testfiles::GameFolders folders;
};

TEST_F(CCLabelAtlasGLTest, EachCharacterIsAQuadOfItsCellHalfATexelIn) {
    ASSERT_TRUE(start(8, 8));
    CCLabelAtlas* l = label("0+*");
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->getString(), "0+*");
    // The 120 x 12 map is a 128 x 16 texture: 16 cells a row, one row.
    EXPECT_EQ(l->getItemsPerRow(), 16u);
    EXPECT_EQ(l->getItemsPerColumn(), 1u);
    EXPECT_EQ(l->getQuadsToDraw(), 3u);
    // Three cells wide, although '*' has no cell in the map: every character takes up its width.
    EXPECT_EQ(l->getContentSizeInPixels().width, 3.f * kCellW);
    EXPECT_EQ(l->getContentSizeInPixels().height, float(kCellH));

    const ccTexturedQuad* quads = l->getTextureAtlas()->getQuads();
    // A cell is the character's distance from '+', split by the 16 cells in a row: '0' is 48 - 43
    // = 5, so column 5 of row 0, and 255 is column 15 of row 15. That row lies past the texture's
    // single row and is not clamped.
    const struct {
        unsigned column, row;
    } cells[] = {
        {5, 0},  // '0' is the sixth cell
        {0, 0},  // '+' the first
        {15, 15} // '*' lies below '+': (42 - 43) mod 256 = 255
    };
    for (unsigned i = 0; i < 3; ++i) {
        const ccTexturedQuad& q = quads[i];
        // Half a texel is 1/256 of the 128 texels across and 1/32 of the 16 down, hence the
        // doubled sizes. With cells 8 wide, '0' starts at (2 * 5 * 8 + 1) / 256 = 81/256, which is
        // texel 40.5.
        const float left = (2.f * cells[i].column * kCellW + 1) / 256,
                    top = (2.f * cells[i].row * kCellH + 1) / 32;
        // In the texture's own coordinates, mapped to the GL texture's.
        CCTexture2D* t = l->getTexture();
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, t->glS(left)) << i;
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, t->glT(top)) << i;
        // The right edge also stops half a texel inside the cell: 81/256 + 14/256 = 95/256, texel
        // 47.5 of a cell that ends at 48. This keeps neighbouring cells from bleeding in when the
        // texture is filtered.
        EXPECT_FLOAT_EQ(q.br.texCoords.u, t->glS(left + (2.f * kCellW - 2) / 256)) << i;
        EXPECT_FLOAT_EQ(q.br.texCoords.v, t->glT(top + (2.f * kCellH - 2) / 32)) << i;
        EXPECT_EQ(q.bl.texCoords.u, q.tl.texCoords.u);
        EXPECT_EQ(q.tr.texCoords.v, q.tl.texCoords.v);
        EXPECT_EQ(q.tl.vertices.x, float(i * kCellW));
        // Vertices count upwards from the label's bottom edge, while the texture rows above count
        // downwards, so the top corners have y = kCellH and the smaller v.
        EXPECT_EQ(q.tl.vertices.y, float(kCellH));
        EXPECT_EQ(q.br.vertices.x, float((i + 1) * kCellW));
        EXPECT_EQ(q.br.vertices.y, 0.f);
        EXPECT_EQ(q.tl.colors.a, 0);
    }
}

TEST_F(CCLabelAtlasGLTest, TheAtlasGrowsForLongerTextsAndKeepsItsSizeForShorterOnes) {
    ASSERT_TRUE(start(8, 8));
    CCLabelAtlas* l = label("12345");
    ASSERT_NE(l, nullptr);
    // Fetched once and read after every change below, so growing must resize this same atlas and
    // not replace it.
    CCTextureAtlas* atlas = l->getTextureAtlas();
    // The second argument is 3 here and 0 below, yet the count follows the text's length both
    // times.
    l->setString("12", 3);
    EXPECT_EQ(l->getQuadsToDraw(), 2u);
    EXPECT_EQ(atlas->getCapacity(), 5u);
    // The total does not shrink with the text, so only getQuadsToDraw() tells how many quads
    // belong to it.
    EXPECT_EQ(atlas->getTotalQuads(), 5u);
    EXPECT_EQ(l->getContentSizeInPixels().width, 2.f * kCellW);

    l->setString("1234567", 0);
    EXPECT_EQ(atlas->getCapacity(), 7u);
    EXPECT_EQ(l->getQuadsToDraw(), 7u);

    // A text longer than the atlas could hold is cut to a row of cells as
    // wide as the open side: what could ever show, and nothing is written
    // past it.
    const unsigned int row = kTextRoomOpenSide / kCellW + 1;
    // One character more than the atlas limit. The division for row rounds down and the + 1 covers
    // the cell that shows in part: a side of 20 with cells of 8 would give 2 + 1 = 3.
    l->setString(std::string(kCCTextureAtlasMaxCapacity + 1, '1').c_str(), 0);
    EXPECT_EQ(l->getQuadsToDraw(), row);
    EXPECT_EQ(atlas->getCapacity(), row);
    EXPECT_EQ(std::string(l->getString()), std::string(row, '1'));
    EXPECT_EQ(l->getContentSizeInPixels().width, static_cast<float>(row * kCellW));
    l->setString("42", 0);
    EXPECT_EQ(l->getQuadsToDraw(), 2u);
    EXPECT_EQ(atlas->getTotalQuads(), row);

    // An empty text is no failure: it gives a label with nothing to draw that can still grow.
    CCLabelAtlas* empty = label("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getQuadsToDraw(), 0u);
    empty->setString("7", 0);
    EXPECT_EQ(empty->getQuadsToDraw(), 1u);
}

TEST_F(CCLabelAtlasGLTest, AFailedInitGivesNullAndFreesTheLabelOnce) {
    ASSERT_TRUE(start(8, 8));
    // This file exists but cannot be decoded, while missing.png cannot be found at all; both must
    // end in null.
    testfiles::writeFile(folders.bundle("broken.png"), "not a picture");
    EXPECT_EQ(CCLabelAtlas::labelWithString("12", "missing.png", kCellW, kCellH, kFirstChar), nullptr);
    EXPECT_EQ(CCLabelAtlas::labelWithString("12", "broken.png", kCellW, kCellH, kFirstChar), nullptr);
    // Cells that do not fit the map leave no grid.
    EXPECT_EQ(CCLabelAtlas::labelWithString("12", "digits.png", 0, kCellH, kFirstChar), nullptr);
    // A height of 40 fits into the 16 texels of the texture 0 times, so there are no rows. The
    // width of 0 above could not even be divided by.
    EXPECT_EQ(CCLabelAtlas::labelWithString("12", "digits.png", kCellW, 40, kFirstChar), nullptr);
}

TEST_F(CCLabelAtlasGLTest, ALabelOnALoadedTextureMatchesTheOneMadeFromItsFile) {
    ASSERT_TRUE(start(8, 8));
    CCLabelAtlas* fromFile = label("0+*9");
    ASSERT_NE(fromFile, nullptr);
    CCTexture2D* texture = fromFile->getTexture();
    auto* onTexture = new CCLabelAtlas();
    // Both labels now use one texture, so any difference below comes from the way the label was
    // set up.
    ASSERT_TRUE(onTexture->initWithString("0+*9", texture, kCellW, kCellH, kFirstChar));
    EXPECT_EQ(onTexture->getTexture(), texture);
    EXPECT_EQ(onTexture->getQuadsToDraw(), 4u);
    EXPECT_EQ(onTexture->getItemsPerRow(), fromFile->getItemsPerRow());
    EXPECT_EQ(onTexture->getContentSizeInPixels().width, fromFile->getContentSizeInPixels().width);
    EXPECT_EQ(onTexture->getBlendFunc().src, fromFile->getBlendFunc().src);
    EXPECT_EQ(onTexture->getBlendFunc().dst, fromFile->getBlendFunc().dst);
    EXPECT_EQ(onTexture->getIsOpacityModifyRGB(), fromFile->getIsOpacityModifyRGB());
    // Has to hold before the comparison below, which reads four quads from each atlas.
    ASSERT_EQ(onTexture->getTextureAtlas()->getTotalQuads(), 4u);
    EXPECT_EQ(0, std::memcmp(onTexture->getTextureAtlas()->getQuads(),
                             fromFile->getTextureAtlas()->getQuads(), 4 * sizeof(ccTexturedQuad)));
    onTexture->release();

    // No texture, or cells that do not fit it: no label.
    const struct {
        CCTexture2D* texture;
        unsigned width;
    } refused[] = {{nullptr, kCellW}, {texture, 0}, {texture, 500}};
    // Of the widths, 0 cannot divide the texture, and 500 is more than its 128 texels, which
    // leaves no columns.
    for (const auto& c : refused) {
        auto* l = new CCLabelAtlas();
        EXPECT_FALSE(l->initWithString("12", c.texture, c.width, kCellH, kFirstChar)) << c.width;
        // A failed init leaves the label with its caller, who still releases it once.
        l->release();
    }
}

TEST_F(CCLabelAtlasGLTest, DigitsLookAsReviewed) {
    ASSERT_TRUE(start(96, 32, 1.f, 0x203040FF));
    CCScene* scene = CCScene::node();
    CCLabelAtlas* gold = label("+1205");
    ASSERT_NE(gold, nullptr);
    gold->setColor(ccc3(255, 200, 0));
    gold->setPosition(CCPoint(4, 18));
    scene->addChild(gold);
    // Ten cells of 8 pixels starting at x = 4 end at 84, inside the frame's 96.
    CCLabelAtlas* faded = label("0123456789");
    ASSERT_NE(faded, nullptr);
    // About half opaque over a background that is not black, so both the opacity and the blending
    // show in the picture.
    faded->setOpacity(128);
    faded->setPosition(CCPoint(4, 3));
    scene->addChild(faded);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "label_atlas_digits"));
}

} // namespace
