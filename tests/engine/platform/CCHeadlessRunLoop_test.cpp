// Touches injected into the headless application loop reach the GL view
// bridge's slots at the loop's next turn, as a window's would; a stop signal
// ends the loop as a window's close does.
#include "engine/platform/headless/CCHeadlessRunLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/headless/CCStopSignals.h"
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

void countSignal(int) {}

TEST(HeadlessRunLoopTest, AStopSignalEndsTheRunAtItsNextTurnAndTheHandlersGoBack) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        struct sigaction own {};
        own.sa_handler = &countSignal;
        sigemptyset(&own.sa_mask);
        struct sigaction before {};
        sigaction(signal, &own, &before);

        CCHeadlessRunLoop loop; // the wall clock, as a player's headless run
        loop.install();
        loop.stopOnSignals();
        // Sent once the run has begun; nothing else ends the run (no quit
        // time is set), so it returns by the signal or not at all.
        std::thread sender;
        loop.inject([&sender, signal] { sender = std::thread([signal] { kill(getpid(), signal); }); });
        CCRunLoop::mainRunLoop()->run();
        sender.join();
        EXPECT_TRUE(CCStopSignals::requested());

        loop.uninstall();
        EXPECT_FALSE(CCStopSignals::isInstalled());
        struct sigaction after {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, &countSignal) << "the process's own handler is back";
        CCStopSignals::clear();
        sigaction(signal, &before, nullptr);
    }
}

} // namespace
