// The application loop without a display: the run loop, the display link and
// the director's frame driver on a manual clock.
#include "engine/platform/CCApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCDisplayLink.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/headless/CCHeadlessRunLoop.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

// A scene that counts its frames and runs `onUpdate` in each tick.
class CountingScene : public CCScene {
public:
    // The scene is returned autoreleased, so a caller that needs it after the pool is drained must
    // retain it.
    static CountingScene* make() {
        auto* scene = new CountingScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void draw() override { ++draws; }
    void update(float dt) override {
        // The step is recorded before the callback runs, so a callback that pauses the director or
        // destroys the caller still leaves its own frame in the list.
        steps.push_back(dt);
        if (onUpdate)
            onUpdate();
    }
    int draws = 0;
    std::vector<float> steps;
    std::function<void()> onUpdate;
};

// A game whose launch steps can refuse; it runs one counting scene at 1/30 s.
class TestApp : public CCApplication {
public:
    bool initInstance() override {
        ++initCalls;
        return initOk;
    }
    bool applicationDidFinishLaunching() override {
        ++launchCalls;
        // A refusal returns before a scene is made, so the pointer stays null and the destructor
        // has nothing to release.
        if (!launchOk)
            return false;
        scene = CountingScene::make();
        // This reference keeps the scene alive after the director has let it go, so the draw count
        // can still be read once run() returns. The destructor gives it back.
        scene->retain();
        CCDirector::sharedDirector()->setAnimationInterval(1.0 / 30);
        CCDirector::sharedDirector()->runWithScene(scene);
        return true;
    }
    ~TestApp() override { CC_SAFE_RELEASE(scene); }

    bool initOk = true;
    bool launchOk = true;
    int initCalls = 0;
    int launchCalls = 0;
    CountingScene* scene = nullptr;
};

class ApplicationLoopTest : public ::testing::Test {
protected:
    void SetUp() override { loop.install(); }
    // The order matters. A test may leave the director paused, so it is resumed first; end() takes
    // effect in the next mainLoop(), which is called by hand because the run loop is no longer
    // turning. The caller goes while the loop is still installed, and the pool is popped last to
    // free what the teardown autoreleased.
    void TearDown() override {
        CCDirector* director = CCDirector::sharedDirector();
        director->resume();
        director->end();
        director->mainLoop();
        CCDirectorCaller::destroy();
        loop.uninstall();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The director runs a counting scene at 1/30 s on the shared caller.
    CountingScene* runScene() {
        CCDirectorCaller::sharedDirectorCaller();
        CountingScene* scene = CountingScene::make();
        // Without this the scene would still be drawn, but update() would not be called, leaving
        // steps empty and onUpdate unused.
        scene->scheduleUpdate();
        CCDirector::sharedDirector()->setAnimationInterval(1.0 / 30);
        CCDirector::sharedDirector()->runWithScene(scene);
        return scene;
    }

    // Declared before the loop, which takes its address. Members are destroyed in reverse order,
    // so the clock outlives the loop.
    CCManualClock clock;
    CCHeadlessRunLoop loop{&clock};
    CCRunLoop* runLoop = CCRunLoop::mainRunLoop();
};

TEST(DirectorCallerTest, IntervalIsTheWholeNumberOfRefreshes) {
    struct Case {
        double seconds;
        int refreshes;
    };
    // At 60 refreshes a second, 0.25 s is 15 refreshes and 1/45 s is 1.33, which comes to 1. Zero
    // and negative intervals still give 1, and a huge one is capped at 3600.
    for (Case c : {Case{1.0 / 60, 1}, Case{1.0 / 30, 2}, Case{0.25, 15}, Case{0.0, 1}, Case{-1.0, 1},
                   Case{1.0 / 45, 1}, Case{1e12, 3600}})
        EXPECT_EQ(CCDirectorCaller::refreshesForInterval(c.seconds), c.refreshes) << c.seconds;
}

TEST_F(ApplicationLoopTest, RefusedLaunchStartsNoDisplayLinkAndFails) {
    struct Case {
        bool initOk, launchOk;
        int launchCalls;
    };
    // A refused initInstance() ends the run before the launch step, hence no launch calls; in the
    // second case the launch itself refuses after one call.
    for (Case c : {Case{false, true, 0}, Case{true, false, 1}}) {
        TestApp app;
        app.initOk = c.initOk;
        app.launchOk = c.launchOk;
        EXPECT_EQ(app.run(), 1);
        EXPECT_EQ(app.initCalls, 1);
        EXPECT_EQ(app.launchCalls, c.launchCalls);
        EXPECT_EQ(runLoop->getDisplayLinkCount(), 0u);
        // The refused application stays the shared one until it is destroyed at the end of each
        // pass, which is why null is expected only after the loop.
        EXPECT_EQ(CCApplication::sharedApplication(), &app);
    }
    EXPECT_EQ(CCApplication::sharedApplication(), nullptr);
}

TEST_F(ApplicationLoopTest, RunDrawsThirtyFramesASecondAndEndsTheDirectorWhenTheLoopStops) {
    TestApp app;
    // Set before run(), which does not return until the loop stops. At 60 refreshes a second and a
    // frame on every second one, this gives 30 draws, one more or less at the edges.
    loop.quitAfter(1.0);
    EXPECT_EQ(app.run(), 0);
    ASSERT_NE(app.scene, nullptr);
    EXPECT_NEAR(app.scene->draws, 30, 1);
    EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), nullptr) << "the scenes were let go";
    EXPECT_FALSE(CCDirectorCaller::hasSharedDirectorCaller());
    EXPECT_EQ(runLoop->getDisplayLinkCount(), 0u);
}

TEST_F(ApplicationLoopTest, PausedFramesComeFourTimesASecondAndResumeRestoresThirty) {
    CountingScene* scene = runScene();
    CCDirector* director = CCDirector::sharedDirector();
    runLoop->runFor(1.0);
    EXPECT_NEAR(scene->draws, 30, 1);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 2);
    // The first step is left out, as it has no earlier step in the list to be measured from.
    for (size_t i = 1; i < scene->steps.size(); ++i)
        EXPECT_NEAR(scene->steps[i], 1.0 / 30, 1e-5) << "frame " << i;

    director->pause();
    // A paused director still draws, but only every 15 refreshes: 60 / 15 gives the 4 frames
    // expected in the next second.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 15);
    int before = scene->draws;
    runLoop->runFor(1.0);
    EXPECT_NEAR(scene->draws - before, 4, 1);

    director->resume();
    before = scene->draws;
    runLoop->runFor(1.0);
    EXPECT_NEAR(scene->draws - before, 30, 1);
    EXPECT_EQ(runLoop->getDisplayLinkCount(), 1u) << "each change replaced the link";
}

TEST_F(ApplicationLoopTest, PausingInsideAFrameReplacesTheFiringLinkSafely) {
    CountingScene* scene = runScene();
    // The callback runs inside the link's own firing, so pause() replaces a link whose call has
    // not yet returned.
    scene->onUpdate = [] { CCDirector::sharedDirector()->pause(); };
    runLoop->runFor(1.0);
    // One running frame pauses; the paused link then fires every 15 refreshes.
    EXPECT_NEAR(scene->draws, 1 + 4, 1);
    EXPECT_EQ(runLoop->getDisplayLinkCount(), 1u);
}

TEST_F(ApplicationLoopTest, ASlowFrameDoesNotMakeFramesPileUp) {
    CountingScene* scene = runScene();
    // Each frame takes half a second of clock time.
    scene->onUpdate = [this] { clock.advance(0.5); };
    runLoop->runFor(2.0);
    EXPECT_LE(scene->draws, 5);
    EXPECT_GE(scene->draws, 3);
}

TEST_F(ApplicationLoopTest, ABackwardClockStepDoesNotStallTheFrames) {
    CountingScene* scene = runScene();
    runLoop->runFor(0.5);
    int before = scene->draws;
    // If the next frame waited for an absolute clock time, it would now be an hour away; the half
    // second that follows must still give its 15 frames.
    clock.advance(-3600);
    runLoop->runFor(0.5);
    EXPECT_NEAR(scene->draws - before, 15, 1);
}

TEST_F(ApplicationLoopTest, DestroyingTheCallerInsideAFrameStopsTheFrames) {
    CountingScene* scene = runScene();
    scene->onUpdate = [] { CCDirectorCaller::destroy(); };
    runLoop->runFor(1.0);
    // The scene's first update comes in the second frame, which still finishes.
    EXPECT_EQ(scene->draws, 2);
    EXPECT_EQ(runLoop->getDisplayLinkCount(), 0u);
    EXPECT_EQ(CCDirector::sharedDirector()->getFrameDriver(), nullptr);
}

TEST(DisplayLinkTest, FiresOnEveryNthRefreshFromTheNextOne) {
    std::vector<int64_t> fired;
    CCDisplayLink* link = CCDisplayLink::create([&](CCDisplayLink*) { fired.push_back(0); });
    link->setFrameInterval(3);
    // Not on a run loop: due from refresh 0 on.
    EXPECT_TRUE(link->fireIfDue(0));
    EXPECT_EQ(link->getNextRefresh(), 3);
    EXPECT_FALSE(link->fireIfDue(2));
    // Refreshes 3, 6 and 9 have all gone by, yet there is one call, and the next is due at 10 + 3
    // and not at 12.
    EXPECT_TRUE(link->fireIfDue(10)) << "late: fires once";
    EXPECT_EQ(link->getNextRefresh(), 13) << "counted from the refresh it fired on";
    link->invalidate();
    // Refresh 100 is well past the due 13, so only the invalidation can hold the call back.
    EXPECT_FALSE(link->fireIfDue(100));
    EXPECT_EQ(fired.size(), 2u);
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace
