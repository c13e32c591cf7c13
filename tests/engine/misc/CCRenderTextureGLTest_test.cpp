// The render texture in the headless GL context: a scene drawn into it reads
// back exactly as the same scene drawn to the frame, right side up; the sprite
// shows it upright; regions are cut as the screenshot code expects; sizes the
// GL cannot have are refused.
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engine/misc/CCRenderTexture.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCImage.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/LogCapture.h"

namespace {

// 60 x 40: red above blue, with a green patch in the top-left corner, so that
// an upside-down or mirrored copy cannot pass.
sheetfiles::Picture blocks() {
    sheetfiles::Picture p(60, 40, {0, 0, 255, 255});
    p.place(0, 0, 60, 20, false, [](unsigned, unsigned) -> sheetfiles::RGBA { return {255, 0, 0, 255}; });
    p.place(0, 0, 20, 10, false, [](unsigned, unsigned) -> sheetfiles::RGBA { return {0, 255, 0, 255}; });
    return p;
}

uint32_t imagePixel(CCImage& image, int x, int y) {
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

class CCRenderTextureGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        blocks().writePNG(folders.bundle("blocks.png"));
    }

    // The blocks (60 x 40 points whatever the content scale) and a smaller copy
    // turned upside down, on a 100 x 70 view.
    CCScene* blocksScene() {
        const float scale = director->getContentScaleFactor();
        CCScene* scene = CCScene::node();
        CCSprite* upright = CCSprite::spriteWithFile("blocks.png");
        upright->setScale(scale);
        upright->setPosition(CCPoint(40, 30));
        scene->addChild(upright);
        CCSprite* small = CCSprite::spriteWithFile("blocks.png");
        small->setScale(0.5f * scale);
        small->setRotation(180);
        small->setPosition(CCPoint(85, 55));
        scene->addChild(small);
        return scene;
    }

    // Draws scene into target (cleared like the frame) and reads all of it back.
    static bool drawInto(CCRenderTexture* target, CCScene* scene, CCImage* image) {
        target->begin();
        glClear(GL_COLOR_BUFFER_BIT);
        scene->visit();
        target->end();
        return target->readPixelsToImage(image, 0, 0, 0, 0);
    }

    void readsBackWhatTheFrameShows(float scale);

    testfiles::GameFolders folders;
};

void CCRenderTextureGLTest::readsBackWhatTheFrameShows(float scale) {
    {
        ASSERT_TRUE(start(100, 70, scale, 0x404040FF));
        CCScene* scene = blocksScene();
        CCFramePixels frame = drawFrame(scene);

        CCRenderTexture* target = CCRenderTexture::renderTextureWithWidthAndHeight(100, 70);
        ASSERT_NE(target, nullptr);
        const int w = static_cast<int>(100 * scale), h = static_cast<int>(70 * scale);
        EXPECT_EQ(target->getTexture()->getPixelsWide(), scale == 1.f ? 128u : 256u);
        EXPECT_EQ(target->getTexture()->getPixelsHigh(), 128u * static_cast<unsigned>(scale));
        EXPECT_TRUE(target->getTexture()->getContentSizeInPixels().equalToSize(CCSize(float(w), float(h))));

        CCImage image;
        ASSERT_TRUE(drawInto(target, scene, &image));
        ASSERT_EQ(image.getWidth(), w);
        ASSERT_EQ(image.getHeight(), h);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += imagePixel(image, x, y) != frame.pixelAt(x, y);
        EXPECT_EQ(differing, 0);
        // The top-left corner of the big blocks (green) is above their red and blue.
        EXPECT_EQ(imagePixel(image, int(15 * scale), int(25 * scale)), 0x00FF00FFu);
        EXPECT_EQ(imagePixel(image, int(50 * scale), int(25 * scale)), 0xFF0000FFu);
        EXPECT_EQ(imagePixel(image, int(50 * scale), int(55 * scale)), 0x0000FFFFu);

        // The node's sprite shows the picture upright too.
        CCScene* shown = CCScene::node();
        target->setPosition(CCPoint(50, 35));
        shown->addChild(target);
        CCFramePixels again = drawFrame(shown);
        for (auto [x, y] : {std::pair{15, 25}, {50, 25}, {50, 55}, {85, 10}, {95, 65}})
            EXPECT_EQ(again.pixelAt(int(x * scale), int(y * scale)),
                      frame.pixelAt(int(x * scale), int(y * scale)))
                << x << ", " << y;
    }
}

TEST_F(CCRenderTextureGLTest, ReadsBackWhatTheFrameShowsRightSideUp) {
    readsBackWhatTheFrameShows(1.f);
}

// 100 x 70 points are 200 x 140 pixels in a 256 x 256 texture.
TEST_F(CCRenderTextureGLTest, ReadsBackWhatTheFrameShowsAtContentScaleTwo) {
    readsBackWhatTheFrameShows(2.f);
}

TEST_F(CCRenderTextureGLTest, RegionsAreCutToThePicture) {
    ASSERT_TRUE(start(100, 70, 1.f, 0x404040FF));
    CCScene* scene = blocksScene();
    CCFramePixels frame = drawFrame(scene);
    CCRenderTexture* target = CCRenderTexture::renderTextureWithWidthAndHeight(100, 70);
    ASSERT_NE(target, nullptr);
    CCImage whole;
    ASSERT_TRUE(drawInto(target, scene, &whole));

    struct Case {
        int x, y, w, h;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true, 100, 70},   {60, 0, 100, 10, true, 40, 10}, {10, 5, 20, 10, true, 20, 10},
        {95, 60, 10, 20, true, 5, 10}, {0, 0, 0, 10, false, 0, 0},     {0, 0, 10, 0, false, 0, 0},
        {100, 0, 5, 5, false, 0, 0},   {0, 70, 5, 5, false, 0, 0},     {-1, 0, 5, 5, false, 0, 0},
        {0, 0, -5, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.w) + " " +
                     std::to_string(c.h));
        CCImage image;
        ASSERT_EQ(target->readPixelsToImage(&image, c.x, c.y, c.w, c.h), c.ok);
        if (!c.ok)
            continue;
        ASSERT_EQ(image.getWidth(), c.width);
        ASSERT_EQ(image.getHeight(), c.height);
        // y counts GL rows from the bottom; the image starts with the region's top row.
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < c.width; ++col)
                ASSERT_EQ(imagePixel(image, col, row), frame.pixelAt(c.x + col, 70 - (c.y + c.height) + row))
                    << col << ", " << row;
    }
    EXPECT_FALSE(target->readPixelsToImage(nullptr, 0, 0, 0, 0));
}

TEST_F(CCRenderTextureGLTest, SizesTheGLCannotHaveAreRefused) {
    ASSERT_TRUE(start(32, 32));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    GLint before = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &before);
    const std::pair<int, int> sizes[] = {{0, 10},           {10, 0},       {-5, 10},
                                         {maxSize + 1, 16}, {16, INT_MAX}, {INT_MAX, INT_MAX}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        LogCapture log;
        EXPECT_EQ(CCRenderTexture::renderTextureWithWidthAndHeight(w, h), nullptr);
        EXPECT_TRUE(log.contains("refused")) << log.text();
        GLint after = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &after);
        EXPECT_EQ(after, before);
    }
}

// Points count twice at content scale 2: half the largest texture plus one is too much.
TEST_F(CCRenderTextureGLTest, AtContentScaleTwoPointsCountTwice) {
    ASSERT_TRUE(start(32, 32, 2.f));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    LogCapture log;
    EXPECT_EQ(CCRenderTexture::renderTextureWithWidthAndHeight(maxSize / 2 + 1, 16), nullptr);
    EXPECT_TRUE(log.contains("refused")) << log.text();
}

} // namespace
