// The texture atlas: quad bookkeeping, resizing and drawing ranges of quads.
#include "engine/textures/CCTextureAtlas.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/textures/CCTexture2D.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// A quad marked by its x: an axis-aligned square of side 4 at (x, y), drawn in
// the colour given (the texture is white).
ccTexturedQuad square(float x, float y = 0, ccColor4B colour = {255, 255, 255, 255}) {
    ccTexturedQuad q = {};
    q.tl = {{x, y + 4, 0}, colour, {0, 0}};
    q.bl = {{x, y, 0}, colour, {0, 1}};
    q.tr = {{x + 4, y + 4, 0}, colour, {1, 0}};
    q.br = {{x + 4, y, 0}, colour, {1, 1}};
    return q;
}

std::vector<float> markers(CCTextureAtlas* atlas) {
    std::vector<float> xs;
    for (unsigned i = 0; i < atlas->getTotalQuads(); ++i)
        xs.push_back(atlas->getQuads()[i].tl.vertices.x);
    return xs;
}

class CCTextureAtlasGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(start(32, 8));
        const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        texture = new CCTexture2D();
        texture->initWithData(white, kCCTexturePixelFormat_RGBA8888, 2, 2, CCSize(2, 2));
    }
    void TearDown() override {
        CC_SAFE_RELEASE(atlas);
        texture->release();
        HeadlessDirectorTest::TearDown();
    }
    CCTextureAtlas* make(unsigned capacity) {
        CC_SAFE_RELEASE(atlas);
        atlas = new CCTextureAtlas();
        EXPECT_TRUE(atlas->initWithTexture(texture, capacity));
        return atlas;
    }
    CCTexture2D* texture = nullptr;
    CCTextureAtlas* atlas = nullptr;
};

TEST_F(CCTextureAtlasGLTest, QuadsAreUpdatedInsertedAndRemovedInPlace) {
    make(10);
    EXPECT_EQ(atlas->getTexture(), texture);
    EXPECT_EQ(texture->retainCount(), 2u);

    // Writing quad 5 of an empty atlas puts six quads in use.
    ccTexturedQuad q = square(5);
    atlas->updateQuad(&q, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6u);

    make(10);
    for (int i = 0; i < 4; ++i) {
        q = square(float(i));
        atlas->updateQuad(&q, i);
    }
    q = square(9);
    atlas->insertQuad(&q, 2);
    EXPECT_EQ(markers(atlas), (std::vector<float>{0, 1, 9, 2, 3}));
    atlas->removeQuadAtIndex(2);
    EXPECT_EQ(markers(atlas), (std::vector<float>{0, 1, 2, 3}));
    q = square(4);
    atlas->insertQuad(&q, 4);    // at the end
    atlas->removeQuadAtIndex(4); // the last one
    EXPECT_EQ(markers(atlas), (std::vector<float>{0, 1, 2, 3}));

    // Indices outside what the atlas holds are refused, not written.
    atlas->updateQuad(&q, 10);
    atlas->removeQuadAtIndex(4);
    atlas->insertQuad(&q, 6);
    EXPECT_EQ(markers(atlas), (std::vector<float>{0, 1, 2, 3}));
    for (int i = 4; i < 10; ++i)
        atlas->insertQuad(&q, 0);
    EXPECT_EQ(atlas->getTotalQuads(), 10u);
    atlas->insertQuad(&q, 0); // full
    EXPECT_EQ(atlas->getTotalQuads(), 10u);
}

TEST_F(CCTextureAtlasGLTest, ResizingKeepsWhatFitsAndAFailedResizeLeavesItEmpty) {
    make(10);
    for (int i = 0; i < 7; ++i) {
        ccTexturedQuad q = square(float(i));
        atlas->updateQuad(&q, i);
    }
    ASSERT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getCapacity(), 4u);
    EXPECT_EQ(markers(atlas), (std::vector<float>{0, 1, 2, 3}));
    ASSERT_TRUE(atlas->resizeCapacity(20));
    EXPECT_EQ(markers(atlas), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(atlas->getQuads()[19].tl.vertices.x, 0.f); // new entries are clear

    EXPECT_FALSE(atlas->resizeCapacity(kCCTextureAtlasMaxCapacity + 1));
    EXPECT_EQ(atlas->getCapacity(), 0u);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    EXPECT_EQ(atlas->getQuads(), nullptr);
    ccTexturedQuad q = square(1);
    atlas->updateQuad(&q, 0); // ignored, no write through a null array
    atlas->drawNumberOfQuads(1, 0);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);

    // It recovers with a later resize.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    atlas->updateQuad(&q, 1);
    EXPECT_EQ(atlas->getTotalQuads(), 2u);

    CCTextureAtlas* tooBig = new CCTextureAtlas();
    EXPECT_FALSE(tooBig->initWithTexture(texture, kCCTextureAtlasMaxCapacity + 1));
    tooBig->release();
}

TEST_F(CCTextureAtlasGLTest, DrawsTheRangeAskedFor) {
    // Capacity 0: buffers, nothing loaded, nothing drawn.
    make(0);
    atlas->drawNumberOfQuads(3, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    make(6);
    for (int i = 0; i < 6; ++i) {
        ccTexturedQuad q = square(float(i * 5), 2);
        atlas->updateQuad(&q, i);
    }
    director->runWithScene(CCScene::node());
    drawFrame(); // the director's client states and texturing are set from here on
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    atlas->drawNumberOfQuads(3, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    CCFramePixels frame;
    ASSERT_TRUE(view->readPixels(&frame));
    const int y = frame.height - 1 - 4;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(frame.pixelAt(i * 5 + 2, y), i >= 2 && i < 5 ? 0xFFFFFFFFu : 0x000000FFu) << "quad " << i;

    // More than the capacity holds is clipped to it.
    atlas->drawNumberOfQuads(100, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CCTextureAtlasGLTest, ADrawAfterAResizeShowsEveryQuadOfTheNewCapacity) {
    make(3);
    director->runWithScene(CCScene::node());
    drawFrame();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    auto drawAndRead = [&](unsigned count) {
        glClear(GL_COLOR_BUFFER_BIT);
        atlas->drawNumberOfQuads(count, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        CCFramePixels frame;
        EXPECT_TRUE(view->readPixels(&frame));
        std::vector<bool> lit;
        for (int i = 0; i < 6; ++i)
            lit.push_back(frame.pixelAt(i * 5 + 2, frame.height - 1 - 4) == 0xFFFFFFFFu);
        return lit;
    };
    for (int i = 0; i < 3; ++i) {
        ccTexturedQuad q = square(float(i * 5), 2);
        atlas->updateQuad(&q, i);
    }
    EXPECT_EQ(drawAndRead(3), (std::vector<bool>{true, true, true, false, false, false}));
    // Grown after its buffers were made: the next draw reaches the new quads.
    ASSERT_TRUE(atlas->resizeCapacity(6));
    for (int i = 3; i < 6; ++i) {
        ccTexturedQuad q = square(float(i * 5), 2);
        atlas->updateQuad(&q, i);
    }
    EXPECT_EQ(drawAndRead(6), std::vector<bool>(6, true));
    // Shrunk: only what fits is drawn.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(drawAndRead(6), (std::vector<bool>{true, true, false, false, false, false}));
}

} // namespace
