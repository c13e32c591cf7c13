// The director drawing real frames into the headless OpenGL ES 1.1 context.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <initializer_list>
#include <string>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/support/CCAutoreleasePool.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

constexpr uint32_t kClear = 0x203040FF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;

// A filled rectangle over the node's content size, or one textured with the
// test's own GL texture; moves right by `speed` points per second while it has
// a per-frame update.
class ColorQuad : public CCNode {
public:
    static ColorQuad* make(uint8_t r, uint8_t g, uint8_t b, const CCSize& size) {
        auto* quad = new ColorQuad();
        quad->m_r = r, quad->m_g = g, quad->m_b = b;
        quad->setContentSize(size);
        quad->autorelease();
        return quad;
    }
    void draw() override {
        const CCSize& s = getContentSizeInPixels();
        const GLfloat vertices[] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
        const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
        if (texture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4ub(m_r, m_g, m_b, 255);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glColor4ub(255, 255, 255, 255);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnable(GL_TEXTURE_2D);
    }
    void update(float dt) override { setPosition(getPosition().x + speed * dt, getPosition().y); }
    float speed = 0.f;
    GLuint texture = 0;

private:
    uint8_t m_r = 0, m_g = 0, m_b = 0;
};

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the process's heap holds now, the GL driver's texture storage among them.
size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The shared fixture sets the manual clock and 1/30 s frames, and ends the
// director afterwards; these tests pick their own projection.
class DirectorGLTest : public HeadlessDirectorTest {
protected:
    // A view of w x h points given to the director; the clear colour set.
    CCHeadlessGLView* openView(int w, int h, float screenScale = 1.f) {
        std::string error;
        view = CCHeadlessGLView::create(w, h, screenScale, &error);
        if (!view) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        director->setOpenGLView(view);
        director->setDepthTest(false);
        glClearColor(0x20 / 255.f, 0x30 / 255.f, 0x40 / 255.f, 1.f);
        return view;
    }

    void frame(double seconds) {
        clock.advance(seconds);
        director->mainLoop();
    }

    struct Probe {
        int x, y; // y counted from the bottom, as GL counts
        uint32_t colour;
    };

    // Reads the frame and checks its size and the probed pixels; a failing
    // frame is kept beside the build for a look.
    void expectPixels(CCHeadlessGLView* view, int width, int height, std::initializer_list<Probe> probes) {
        CCFramePixels f;
        ASSERT_TRUE(view->readPixels(&f));
        ASSERT_EQ(f.width, width);
        ASSERT_EQ(f.height, height);
        for (const Probe& p : probes)
            EXPECT_EQ(f.pixelAt(p.x, f.height - 1 - p.y), p.colour) << "at " << p.x << ", " << p.y;
        if (!HasFailure())
            return;
        std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
        std::string path = std::string(QM_TEST_OUTPUT_DIR) + "/" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm";
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fprintf(file, "P6\n%d %d\n255\n", f.width, f.height);
            for (size_t i = 0; i < f.rgba.size(); i += 4)
                std::fwrite(&f.rgba[i], 1, 3, file);
            std::fclose(file);
            ADD_FAILURE() << "frame written to " << path;
        }
    }

    // A scene with a red quad of 20 x 12 points at (10, 8) that moves right at
    // 40 points per second, and a green child under it sticking out 4 points
    // to the left.
    ColorQuad* buildScene(CCScene** sceneOut) {
        CCScene* scene = CCScene::node();
        ColorQuad* quad = ColorQuad::make(255, 0, 0, CCSize(20, 12));
        quad->setPosition(CCPoint(10, 8));
        quad->speed = 40.f;
        quad->scheduleUpdate();
        scene->addChild(quad);
        ColorQuad* under = ColorQuad::make(0, 255, 0, CCSize(20, 12));
        under->setPosition(CCPoint(-4, 0));
        quad->addChild(under, -1);
        *sceneOut = scene;
        return quad;
    }
};

TEST_F(DirectorGLTest, ClearColourAndAMovingNodeLandOnTheExpectedPixels) {
    CCHeadlessGLView* view = openView(64, 48);
    ASSERT_NE(view, nullptr);
    director->setProjection(kCCDirectorProjection2D);
    CCScene* scene = nullptr;
    buildScene(&scene);
    director->runWithScene(scene);
    frame(1.0 / 30); // enters the scene; its update starts next frame
    frame(0.25);
    frame(0.25); // 40 points per second for half a second: x = 30

    // The red quad covers x 30..49, y 8..19; the green child shows at x 26..29.
    expectPixels(view, 64, 48,
                 {{0, 0, kClear},
                  {63, 47, kClear},
                  {30, 8, kRed},
                  {49, 19, kRed},
                  {50, 19, kClear},
                  {49, 20, kClear},
                  {49, 7, kClear},
                  {29, 8, kGreen},
                  {26, 19, kGreen},
                  {25, 10, kClear}});
    EXPECT_EQ(view->getPresentedFrames(), 3u);
}

TEST_F(DirectorGLTest, PerspectiveProjectionShowsTheWindowPixelForPixel) {
    CCHeadlessGLView* view = openView(64, 48);
    ASSERT_NE(view, nullptr);
    director->setProjection(kCCDirectorProjection3D);
    CCScene* scene = nullptr;
    buildScene(&scene)->speed = 0.f;
    director->runWithScene(scene);
    frame(1.0 / 30);

    // The plane z = 0 fills the window exactly; the probes keep a pixel off the
    // edges for rounding.
    expectPixels(view, 64, 48,
                 {{11, 9, kRed},
                  {28, 18, kRed},
                  {31, 18, kClear},
                  {11, 21, kClear},
                  {7, 10, kGreen},
                  {4, 10, kClear}});
}

TEST_F(DirectorGLTest, RetinaDoublesThePixelsOfEveryPoint) {
    CCHeadlessGLView* view = openView(32, 24, 2.f);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(director->enableRetinaDisplay(true));
    director->setProjection(kCCDirectorProjection2D);
    EXPECT_FLOAT_EQ(director->getWinSizeInPixels().width, 64.f);
    CCScene* scene = CCScene::node();
    ColorQuad* quad = ColorQuad::make(255, 0, 0, CCSize(10, 6));
    quad->setPosition(CCPoint(5, 4));
    scene->addChild(quad);
    director->runWithScene(scene);
    frame(1.0 / 30);

    expectPixels(view, 64, 48, {{10, 8, kRed}, {29, 19, kRed}, {30, 19, kClear}, {9, 8, kClear}});
}

TEST_F(DirectorGLTest, AnInvisibleParentHidesItsChildren) {
    CCHeadlessGLView* view = openView(64, 48);
    ASSERT_NE(view, nullptr);
    director->setProjection(kCCDirectorProjection2D);
    CCScene* scene = nullptr;
    buildScene(&scene)->setIsVisible(false);
    director->runWithScene(scene);
    frame(1.0 / 30);
    expectPixels(view, 64, 48, {{15, 10, kClear}, {7, 10, kClear}});
}

} // namespace

// On demand, frames move the scene on without drawing; reading draws the
// scene as it stands, the same picture every-frame drawing would show.
TEST_F(DirectorGLTest, OnDemandFramesDrawOnlyWhenReadAndShowTheSceneAsItStands) {
    CCHeadlessGLView* view = openView(64, 48);
    ASSERT_NE(view, nullptr);
    director->setProjection(kCCDirectorProjection2D);
    director->setDrawsOnDemand(true);
    CCScene* scene = nullptr;
    buildScene(&scene);
    director->runWithScene(scene);
    frame(1.0 / 30);
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(view->getPresentedFrames(), 0u);
    EXPECT_EQ(director->getTotalFrames(), 3u);

    CCFramePixels f;
    ASSERT_TRUE(director->readFrame(&f));
    EXPECT_EQ(view->getPresentedFrames(), 1u);
    // Where the every-frame test finds the quad after the same frames.
    EXPECT_EQ(f.pixelAt(30, f.height - 1 - 8), kRed);
    EXPECT_EQ(f.pixelAt(50, f.height - 1 - 19), kClear);
    EXPECT_EQ(f.pixelAt(29, f.height - 1 - 8), kGreen);
}

// A picture drawn on demand leaves nothing of its textures with the GL
// driver once they are deleted: llvmpipe keeps what a frame drew until the
// next frame begins, and on demand that may be many scenes later.
TEST_F(DirectorGLTest, AFrameDrawnOnDemandKeepsNoDeletedTextureAlive) {
    CCHeadlessGLView* view = openView(64, 48);
    ASSERT_NE(view, nullptr);
    director->setProjection(kCCDirectorProjection2D);
    director->setDrawsOnDemand(true);
    CCScene* scene = CCScene::node();
    director->runWithScene(scene);
    // A texture of side x side shown in a picture taken (read, then captured
    // as a screenshot does), then deleted.
    auto showAndDelete = [&](int side) {
        std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 0x80);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ColorQuad* quad = ColorQuad::make(255, 255, 255, CCSize(64, 48));
        quad->texture = texture;
        scene->addChild(quad);
        frame(1.0 / 30);
        CCFramePixels f;
        ASSERT_TRUE(director->readFrame(&f));
        view->captureNextFrame(
            (std::filesystem::path(QM_TEST_OUTPUT_DIR) / "on-demand-texture.png").string());
        frame(1.0 / 30);
        scene->removeChild(quad, true);
        glDeleteTextures(1, &texture);
        frame(1.0 / 30);
    };
    showAndDelete(16); // the driver's lasting state for textured frames
    const size_t before = heapBytesInUse();
    constexpr int kSide = 1024; // 4 MB of texture
    showAndDelete(kSide);
    EXPECT_LT(heapBytesInUse(), before + kSide * kSide) << "the driver still holds the deleted texture";
}
