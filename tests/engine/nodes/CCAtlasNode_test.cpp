// The atlas node's colour and blending rules, and a grid of cells drawn from
// one texture.
#include "engine/nodes/CCAtlasNode.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/textures/TestArt.h"
#include "tests/engine/textures/TextureFixtures.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// A grid of columns x rows cells of the tile sheet; cell (c, r) shows tile
// (c + r) mod 4.
class GridNode : public CCAtlasNode {
public:
    static GridNode* make(const char* file, unsigned columns, unsigned rows) {
        GridNode* node = new GridNode();
        node->m_columns = columns;
        node->m_rows = rows;
        if (!node->initWithTileFile(file, 8, 8, columns * rows)) {
            node->release();
            return nullptr;
        }
        node->updateAtlasValues();
        node->autorelease();
        return node;
    }
    void updateAtlasValues() override {
        const float texW = float(getTexture()->getPixelsWide()), texH = float(getTexture()->getPixelsHigh());
        for (unsigned r = 0; r < m_rows; ++r)
            for (unsigned c = 0; c < m_columns; ++c) {
                unsigned tile = (c + r) % 4;
                float u = float(tile % m_uItemsPerRow * 8) / texW,
                      v = float(tile / m_uItemsPerRow * 8) / texH;
                float du = 8 / texW, dv = 8 / texH, x = float(c * 8), y = float(r * 8);
                // Texture coordinates as the GL texture has them (the sheet may be packed).
                CCTexture2D* t = getTexture();
                const float u0 = t->glS(u), u1 = t->glS(u + du), v0 = t->glT(v), v1 = t->glT(v + dv);
                ccTexturedQuad q = {};
                q.tl = {{x, y + 8, 0}, {}, {u0, v0}};
                q.bl = {{x, y, 0}, {}, {u0, v1}};
                q.tr = {{x + 8, y + 8, 0}, {}, {u1, v0}};
                q.br = {{x + 8, y, 0}, {}, {u1, v1}};
                m_pTextureAtlas->updateQuad(&q, r * m_columns + c);
            }
    }
    ccColor3B drawingColor() const { return m_tColor; }

private:
    unsigned m_columns = 0, m_rows = 0;
};

class CCAtlasNodeGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        testart::writeTileSheet(folders.bundle("tiles.png"));
    }
    testfiles::GameFolders folders;
};

TEST_F(CCAtlasNodeGLTest, OpacityScalesTheColourOfPremultipliedTexturesOnly) {
    ASSERT_TRUE(start(8, 8));
    GridNode* node = GridNode::make("tiles.png", 2, 2);
    ASSERT_NE(node, nullptr);
    // Pictures from files carry premultiplied alpha.
    EXPECT_TRUE(node->getIsOpacityModifyRGB());
    EXPECT_EQ(node->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(node->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    node->setOpacity(128);
    node->setColor(ccc3(255, 0, 0));
    EXPECT_EQ(node->drawingColor().r, 128);
    EXPECT_EQ(node->drawingColor().g, 0);
    EXPECT_EQ(node->getColor().r, 255);
    node->setOpacity(255);
    EXPECT_EQ(node->drawingColor().r, 255);

    // A texture with straight alpha blends by source alpha and keeps the colour.
    const uint32_t pixels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    CCTexture2D* straight = new CCTexture2D();
    straight->initWithData(pixels, kCCTexturePixelFormat_RGBA8888, 2, 2, CCSize(2, 2));
    node->setTexture(straight);
    straight->release();
    EXPECT_EQ(node->getTexture(), straight);
    EXPECT_FALSE(node->getIsOpacityModifyRGB());
    EXPECT_EQ(node->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    node->setColor(ccc3(200, 100, 50));
    node->setOpacity(10);
    EXPECT_EQ(node->drawingColor().r, 200);
    EXPECT_EQ(node->getColor().b, 50);
}

TEST_F(CCAtlasNodeGLTest, TheGridIsCountedInWholeCellsOfTheTexture) {
    ASSERT_TRUE(start(8, 8));
    // A 100 x 50 picture is a 128 x 64 texture: 4 cells of 30 across, 3 of 20 down.
    texturefixtures::writeSolidPNG(folders.bundle("wide.png"), 100, 50, 0xFFFFFFFF);
    CCAtlasNode* node = new CCAtlasNode();
    ASSERT_TRUE(node->initWithTileFile("wide.png", 30, 20, 5));
    EXPECT_EQ(node->getItemsPerRow(), 4u);
    EXPECT_EQ(node->getItemsPerColumn(), 3u);
    EXPECT_EQ(node->getQuadsToDraw(), 5u);
    EXPECT_EQ(node->getOpacity(), 255);
    node->release();

    // A file that gives no atlas: false, and the node is still the caller's.
    node = new CCAtlasNode();
    EXPECT_FALSE(node->initWithTileFile("missing.png", 8, 8, 1));
    EXPECT_EQ(node->retainCount(), 1u);
    node->draw(); // nothing to draw, nothing breaks
    node->release();
}

TEST_F(CCAtlasNodeGLTest, AGridLooksAsReviewed) {
    ASSERT_TRUE(start(80, 40, 1.f, 0x404040FF));
    CCScene* scene = CCScene::node();
    GridNode* plain = GridNode::make("tiles.png", 6, 4);
    ASSERT_NE(plain, nullptr);
    plain->setPosition(CCPoint(2, 4));
    scene->addChild(plain);
    GridNode* tinted = GridNode::make("tiles.png", 2, 4);
    ASSERT_NE(tinted, nullptr);
    tinted->setColor(ccc3(255, 128, 0));
    tinted->setOpacity(160);
    tinted->setPosition(CCPoint(60, 4));
    tinted->setQuadsToDraw(6); // the top row stays empty
    scene->addChild(tinted);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "atlas_node_grid"));
}

} // namespace
