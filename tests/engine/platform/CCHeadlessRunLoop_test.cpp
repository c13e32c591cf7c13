// Touches injected into the headless application loop reach the GL view
// bridge's slots at the loop's next turn, as a window's would.
#include "engine/platform/headless/CCHeadlessRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/EGLTouchDelegate.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"

namespace {

class PhaseRecorder : public EGLTouchDelegate {
public:
    void touchesBegan(CCSet* t, CCEvent*) override { record("began", t); }
    void touchesMoved(CCSet* t, CCEvent*) override { record("moved", t); }
    void touchesEnded(CCSet* t, CCEvent*) override { record("ended", t); }
    void touchesCancelled(CCSet* t, CCEvent*) override { record("cancelled", t); }
    std::vector<std::string> log;

private:
    // One entry per touch, by slot (a set is ordered by address).
    void record(const char* phase, CCSet* touches) {
        std::vector<std::string> entries;
        for (CCObject* object : *touches) {
            auto* touch = static_cast<CCTouch*>(object);
            entries.push_back(std::string(phase) + ":" + std::to_string(touch->id()) + "@" +
                              std::to_string(int(touch->locationInView().x)));
        }
        std::sort(entries.begin(), entries.end());
        log.insert(log.end(), entries.begin(), entries.end());
    }
};

TEST(HeadlessRunLoopTest, InjectedTouchesArriveInOrderAtTheNextTurn) {
    CCGLViewBridge* bridge = CCGLViewBridge::sharedOpenGLView();
    EGLTouchDelegate* before = bridge->getTouchDelegate();
    PhaseRecorder recorder;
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
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began:0@10", "began:1@20", "moved:1@25", "ended:0@10",
                                                      "cancelled:1@25"}));
    EXPECT_EQ(bridge->getTouchSlots().getIndexBitsUsed(), 0u);

    loop.quitAfter(2.0);
    CCRunLoop::mainRunLoop()->run();
    EXPECT_EQ(CCRunLoop::mainRunLoop()->elapsedMicroseconds(), 2000000) << "the manual clock went straight there";
    loop.uninstall();
    bridge->setTouchDelegate(before);
}

} // namespace
