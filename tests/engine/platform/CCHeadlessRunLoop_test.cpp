// Touches injected into the headless application loop reach the GL view
// bridge's slots at the loop's next turn, as a window's would.
#include "engine/platform/headless/CCHeadlessRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/CCGLViewBridge.h"
#include "tests/support/TouchPhaseRecorder.h"

namespace {

TEST(HeadlessRunLoopTest, InjectedTouchesArriveInOrderAtTheNextTurn) {
    CCGLViewBridge* bridge = CCGLViewBridge::sharedOpenGLView();
    EGLTouchDelegate* before = bridge->getTouchDelegate();
    TouchPhaseRecorder recorder;
    bridge->setTouchDelegate(&recorder);
    CCManualClock clock;
    CCHeadlessRunLoop loop(&clock);
    loop.install();

    loop.injectTouchesBegan({{1, 10, 5}, {2, 20, 5}});
    loop.injectTouchesMoved({{2, 25, 6}});
    loop.injectTouchesEnded({{1, 10, 5}});
    loop.injectTouchesCancelled({{2, 25, 6}});
    EXPECT_TRUE(recorder.log.empty());
    CCRunLoop::mainRunLoop()->runFor(0);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began:0@10,5", "began:1@20,5", "moved:1@25,6",
                                                      "ended:0@10,5", "cancelled:1@25,6"}));
    EXPECT_EQ(bridge->getTouchSlots().getIndexBitsUsed(), 0u);

    loop.quitAfter(2.0);
    CCRunLoop::mainRunLoop()->run();
    EXPECT_EQ(CCRunLoop::mainRunLoop()->elapsedMicroseconds(), 2000000)
        << "the manual clock went straight there";
    loop.uninstall();
    bridge->setTouchDelegate(before);
}

} // namespace
