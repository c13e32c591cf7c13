#pragma once
// A GoogleTest fixture for GL tests that draw scenes through the director into
// the headless OpenGL ES 1.1 context, with a manual clock. Frames are drawn on
// demand: only when a test reads one (readFrame, drawFrame), so long runs of
// frames nobody looks at cost no drawing.
//
//   class MyGLTest : public HeadlessDirectorTest {};
//   TEST_F(MyGLTest, Draws) {
//       ASSERT_TRUE(start(64, 32));          // 2D projection, no depth test
//       CCScene* scene = CCScene::node();
//       ... add nodes ...
//       CCFramePixels frame = drawFrame(scene);
//       EXPECT_TRUE(golden::matches(frame, "my_picture"));
//   }
//
// TearDown ends the director's scenes, fails the test when it left an alert
// open or a timer scheduled (tests/support/WorldCheck.h), and resets the world
// (engine/support/CCWorldReset.h): caches, view, content scale and clock.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCWorldReset.h"
#include "tests/support/WorldCheck.h"

class HeadlessDirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        director->setClock(&clock);
        director->setAnimationInterval(1.0 / 30);
    }
    void TearDown() override {
        // Ends the scenes (purging the caches, releasing the view), fails the
        // test on an alert or timer left behind, then resets every shared
        // instance (the content scale and the clock included).
        worldcheck::expectNothingLeft();
        ccResetWorld();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // A view of w x h points given to the director with a 2D projection, no
    // depth test and the clear colour given (RGBA bytes). contentScale 2 draws
    // at twice the pixels.
    bool start(int w, int h, float contentScale = 1.f, uint32_t clearRGBA = 0x000000FF) {
        std::string error;
        view = CCHeadlessGLView::create(w, h, contentScale, &error);
        if (!view) {
            ADD_FAILURE() << error;
            return false;
        }
        director->setOpenGLView(view);
        if (contentScale != 1.f && !director->enableRetinaDisplay(true)) {
            ADD_FAILURE() << "content scale " << contentScale << " refused";
            return false;
        }
        director->setProjection(kCCDirectorProjection2D);
        director->setDepthTest(false);
        director->setDrawsOnDemand(true);
        glClearColor(float(clearRGBA >> 24) / 255.f, float(clearRGBA >> 16 & 0xFF) / 255.f,
                     float(clearRGBA >> 8 & 0xFF) / 255.f, float(clearRGBA & 0xFF) / 255.f);
        return true;
    }

    // Shows scene (the first time, or in place of the running one) and draws one
    // frame; the frame as read back.
    CCFramePixels drawFrame(CCScene* scene) {
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        return drawFrame();
    }
    // Draws one more frame of the running scene.
    CCFramePixels drawFrame() {
        clock.advance(1.0 / 30);
        director->mainLoop();
        return readFrame();
    }
    // The running scene as it stands, drawn and read back.
    CCFramePixels readFrame() {
        CCFramePixels frame;
        EXPECT_TRUE(director->readFrame(&frame));
        return frame;
    }

    CCDirector* director = CCDirector::sharedDirector();
    CCManualClock clock;
    CCHeadlessGLView* view = nullptr;
};
