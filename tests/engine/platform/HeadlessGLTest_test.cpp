/*
 * Makes headless GL views and judges them by what reads back: a test gets a view from the
 * fixture's makeView, clears it with plain GL calls in the context that creation left current, and
 * compares colours from readPixels. Views come back autoreleased, so a test that pops the pool
 * early retains the view it still needs. Refused sizes and a missing EGL are checked through the
 * null result and the error text.
 */
#include "engine/platform/headless/CCHeadlessGLView.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/director/CCConfiguration.h"
#include "engine/platform/CCGLFramebuffer.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

class HeadlessGLTest : public ::testing::Test {
protected:
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    // A failed creation is recorded here without stopping the test, since ASSERT cannot be used in
    // a function that returns a value; callers therefore check for null again before using the
    // view.
    CCHeadlessGLView* makeView(int w, int h, float screenScale = 1.f) {
        std::string error;
        CCHeadlessGLView* view = CCHeadlessGLView::create(w, h, screenScale, &error);
        EXPECT_NE(view, nullptr) << error;
        return view;
    }
};

TEST_F(HeadlessGLTest, MakesAnOpenGLES11ContextWithFramebufferObjects) {
    CCHeadlessGLView* view = makeView(32, 16);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getGLVersion().rfind("OpenGL ES-CM 1.1", 0), 0u) << view->getGLVersion();
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->getGlesVersion(), 2);
    EXPECT_GT(CCConfiguration::sharedConfiguration()->getMaxTextureSize(), 0);
    EXPECT_TRUE(ccGLFramebuffer().complete());
}

TEST_F(HeadlessGLTest, ClearColourReadsBackTopRowFirst) {
    CCHeadlessGLView* view = makeView(8, 4);
    ASSERT_NE(view, nullptr);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top row only, in red.
    glEnable(GL_SCISSOR_TEST);
    // Scissor rows count from the bottom, so y = 3 is the top row of four. readPixels turns this
    // round: the red row comes back as y = 0 and y = 1 is still blue. Colours are packed as red,
    // green, blue, alpha.
    view->setScissorInPoints(0, 3, 8, 1);
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->swapBuffers();

    CCFramePixels frame;
    ASSERT_TRUE(view->readPixels(&frame));
    EXPECT_EQ(frame.width, 8);
    EXPECT_EQ(frame.height, 4);
    EXPECT_EQ(frame.pixelAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(frame.pixelAt(7, 1), 0x0000FFFFu);
    EXPECT_EQ(view->getPresentedFrames(), 1u);
}

TEST_F(HeadlessGLTest, ContentScaleTwoDoublesTheFramebuffer) {
    CCHeadlessGLView* view = makeView(10, 6, 2.f);
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->getMainScreenScale(), 2.f);
    view->setContentScaleFactor(2.f);
    glClearColor(0.f, 1.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    CCFramePixels frame;
    ASSERT_TRUE(view->readPixels(&frame));
    EXPECT_EQ(frame.width, 20);
    EXPECT_EQ(frame.height, 12);
    // The last pixel of 20 x 12, a place that a 10 x 6 framebuffer would not have.
    EXPECT_EQ(frame.pixelAt(19, 11), 0x00FF00FFu);
}

TEST_F(HeadlessGLTest, ViewsShareTheDisplayAndOutliveEachOther) {
    CCHeadlessGLView* first = makeView(4, 4);
    ASSERT_NE(first, nullptr);
    // Both views are in the same pool, so without this reference the pop below would destroy the
    // first one too.
    first->retain();
    {
        CCHeadlessGLView* second = makeView(4, 4);
        ASSERT_NE(second, nullptr);
        CCPoolManager::sharedPoolManager()->pop(); // destroyed: the shared display must stay up
    }
    // Creating the second view moved the current context, so the first must take it back before
    // the clear.
    ASSERT_TRUE(first->makeCurrent());
    glClearColor(1.f, 1.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    CCFramePixels frame;
    ASSERT_TRUE(first->readPixels(&frame));
    EXPECT_EQ(frame.pixelAt(2, 2), 0xFFFFFFFFu);
    first->release();
}

// A view that goes while a newer one draws (a test's view let go after the
// next test made its own) must not take the newer one's context away: frames
// would then read back empty.
TEST_F(HeadlessGLTest, AViewThatGoesLeavesTheCurrentContextOfAnotherCurrent) {
    CCHeadlessGLView* older = makeView(4, 4);
    ASSERT_NE(older, nullptr);
    CCHeadlessGLView* newer = makeView(4, 4);
    ASSERT_NE(newer, nullptr);
    newer->retain();
    CCPoolManager::sharedPoolManager()->pop(); // the older one goes
    // No makeCurrent comes first: calling it would hide the loss this test looks for.
    glClearColor(0.f, 1.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    CCFramePixels frame;
    ASSERT_TRUE(newer->readPixels(&frame));
    EXPECT_EQ(frame.pixelAt(1, 1), 0x00FF00FFu);
    newer->release();
}

TEST_F(HeadlessGLTest, BadSizesAreRefusedWithAMessage) {
    std::string error;
    EXPECT_EQ(CCHeadlessGLView::create(0, 10, 1.f, &error), nullptr);
    EXPECT_NE(error.find("0 x 10"), std::string::npos) << error;
    EXPECT_EQ(CCHeadlessGLView::create(10, 10, 3.f, &error), nullptr);
    EXPECT_NE(error.find("scale"), std::string::npos) << error;
}

// Without an EGL implementation to load, making the view fails with a clear
// message, and the program that asked exits non-zero instead of crashing.
TEST(HeadlessGLDeathTest, MissingEGLDisplayIsAnErrorNotACrash) {
    // This style runs the test binary afresh for the child, so no EGL loaded by earlier tests is
    // there, and the variables set below stay out of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
            std::string error;
            CCHeadlessGLView* view = CCHeadlessGLView::create(16, 16, 1.f, &error);
            if (view)
                std::exit(0);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "headless GL: .*EGL");
}

} // namespace
