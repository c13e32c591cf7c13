#pragma once
// The widget tests' fixture: a headless director on a manual clock with the
// game's generated art linked into a private bundle folder, the test fonts, a
// sound recorder, the scroll layers' fling clock, finger injection through the GL view bridge and frames
// stepped with exact times. Each test starts from a reset world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/widgets/panels/VScrollLayer.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCWorldReset.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/GeneratedArt.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/SoundRecorder.h"

namespace widgettest {

class WidgetGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        testfiles::useTestFonts();
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(generatedart::linkInto(folders.bundle()));
        SoundManager::instance()->setOutput(&sound);
        Ui::VScrollLayer::setFlingClock(&flingClock);
    }
    void TearDown() override {
        Ui::VScrollLayer::setFlingClock(nullptr);
        SoundManager::instance()->setOutput(nullptr);
        HeadlessDirectorTest::TearDown();
        ccResetWorld();
    }

    // A running scene holding node (added when not null), in the view made
    // before (startView or start: pictures and labels need the GL context) or
    // else in a new one of w x h points.
    CCScene* show(CCNode* node, int w = 320, int h = 480, float scale = 1.f, uint32_t clear = 0x202020FF) {
        if (!view && !start(w, h, scale, clear))
            return nullptr;
        CCScene* scene = CCScene::node();
        if (node)
            scene->addChild(node);
        drawFrame(scene);
        return scene;
    }
    // Frames of 1/30 s until `seconds` have passed (a last shorter frame for
    // the rest), so timed actions land exactly.
    void advance(double seconds) {
        const double frame = 1.0 / 30;
        while (seconds > 1e-9) {
            double step = seconds < frame ? seconds : frame;
            clock.advance(step);
            director->mainLoop();
            seconds -= step;
        }
    }
    // A view without the director's frame loop (texture loading only).
    bool startView(int w = 320, int h = 480, float scale = 1.f) { return start(w, h, scale); }

    // Fingers in view points, top-left origin.
    static CCTouchSlots& slots() { return CCGLViewBridge::sharedOpenGLView()->getTouchSlots(); }
    void touchDown(float x, float y, int finger = 1) { slots().touchesBegan({{finger, x, y}}); }
    void touchMove(float x, float y, int finger = 1) { slots().touchesMoved({{finger, x, y}}); }
    void touchUp(float x, float y, int finger = 1) { slots().touchesEnded({{finger, x, y}}); }
    void touchCancel(float x, float y, int finger = 1) { slots().touchesCancelled({{finger, x, y}}); }
    void tap(float x, float y) {
        touchDown(x, y);
        touchUp(x, y);
    }

    testfiles::GameFolders folders;
    SoundRecorder sound;
    // The scroll layers' fling clock: a drag is a fling only when the test
    // lifts the finger without moving this clock on.
    CCManualClock flingClock;
};

} // namespace widgettest
