/*
 * Drives the shared director frame by frame on a manual clock and checks what happens in which
 * order. Scenes and markers write their lifecycle, drawing and destruction into one global list,
 * which a test clears just before the frame it looks at and then compares whole. Scene changes are
 * only requested by the calls; they take effect in the next main loop, after the timers and before
 * the drawing. Since the director outlives each test, the fixture ends it and runs one more loop
 * to carry that out.
 */
#include "engine/director/CCDirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/director/CCConfiguration.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/headless/CCHeadlessFrameDriver.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCNotificationCenter.h"

namespace {

// Shared by all scenes and markers, so the order between different objects is visible. Set-up
// empties it, because destructors of an earlier test may have written here.
std::vector<std::string> g_events;

// Writes a line when it is destroyed.
class Marker : public CCObject {
public:
    explicit Marker(std::string name) : m_name(std::move(name)) {}
    ~Marker() override { g_events.push_back(m_name); }

private:
    std::string m_name;
};

// A scene that writes its lifecycle and drawing into g_events, and can leave an
// autoreleased marker behind each time it is drawn.
class RecordingScene : public CCScene {
public:
    // The result is autoreleased: once the pool has drained, only the director keeps the scene
    // alive. That is why the tests can see exactly when it lets go, and why a pointer to a
    // replaced scene must not be used afterwards.
    static RecordingScene* make(const std::string& name) {
        auto* scene = new RecordingScene(name);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~RecordingScene() override { g_events.push_back(m_name + ".freed"); }
    // The line is written before the base class acts, here and in the other overrides, so anything
    // the base call sets off is listed after it.
    void onEnter() override {
        g_events.push_back(m_name + ".enter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_events.push_back(m_name + ".enterDone");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        g_events.push_back(m_name + ".exit");
        CCScene::onExit();
    }
    void cleanup() override {
        g_events.push_back(m_name + ".cleanup");
        CCScene::cleanup();
    }
    // The marker made here dies only when the pool is drained, which places the drain within the
    // frame's list of events.
    void draw() override {
        g_events.push_back(m_name + ".draw");
        if (autoreleaseWhileDrawing)
            (new Marker(m_name + ".pooled-freed"))->autorelease();
    }
    // Runs only in tests that schedule it. The time steps are kept as well, since the event list
    // shows just that a tick came.
    void tick(float dt) {
        g_events.push_back(m_name + ".tick");
        ticks.push_back(dt);
    }

    bool autoreleaseWhileDrawing = false;
    std::vector<float> ticks;

private:
    explicit RecordingScene(std::string name) : m_name(std::move(name)) {}
    std::string m_name;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        driver.attach(director);
        director->setAnimationInterval(1.0 / 30);
    }
    void TearDown() override {
        // A test may stop while the director is paused; this puts it back to normal running before
        // the end.
        director->resume();
        // Ends whatever the test left running and purges the singletons.
        director->end();
        // end() is only a request; this loop carries it out.
        director->mainLoop();
        // The driver is a member of the fixture and dies with it, while the director lives on, so
        // the link is cut first.
        driver.detach();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // One display-link call after `seconds` of clock time.
    void frame(double seconds = 1.0 / 30) {
        // The clock moves before the loop runs, so the loop measures exactly these seconds as its
        // time step. Negative values are allowed and play a clock set back.
        clock.advance(seconds);
        director->mainLoop();
    }

    CCDirector* director = CCDirector::sharedDirector();
    CCManualClock clock;
    // Declared after the clock whose address it takes: members are destroyed in reverse order, so
    // the clock outlives the driver.
    CCHeadlessFrameDriver driver{&clock};
};

TEST_F(DirectorTest, FrameRunsTickThenSceneSwitchThenDrawThenPoolDrain) {
    RecordingScene* a = RecordingScene::make("a");
    a->autoreleaseWhileDrawing = true;
    a->schedule(schedule_selector(RecordingScene::tick));
    // The count belongs to the shared director and may include earlier tests, so only the
    // difference is checked.
    unsigned int framesBefore = director->getTotalFrames();
    director->runWithScene(a);
    EXPECT_TRUE(g_events.empty()) << "the first scene is entered at the first frame";

    frame();
    // The timer was scheduled while a was not running: paused until a's enter.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.enterDone", "a.draw", "a.pooled-freed"}));

    g_events.clear();
    a->autoreleaseWhileDrawing = false;
    RecordingScene* b = RecordingScene::make("b");
    director->replaceScene(b);
    frame();
    // The old scene still gets its tick, because timers run before the switch. It is also freed
    // before the new one is entered, so the two are not active together, and the pointer a is dead
    // from here on.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.tick", "a.exit", "a.cleanup", "a.freed", "b.enter",
                                                  "b.enterDone", "b.draw"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 2);
}

TEST_F(DirectorTest, TimeStepFollowsTheClockAndABackwardStepIsZero) {
    RecordingScene* a = RecordingScene::make("a");
    a->scheduleUpdate();
    director->runWithScene(a);
    frame(0.5);
    frame(0.25);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.25f);
    // The step is cut to 0, and the earlier time becomes the new reference: the next frame counts
    // its own 0.125 s instead of waiting for the clock to catch up 3 s.
    frame(-3.0);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.f);
    frame(0.125);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.125f);
    // A clock that cannot be read also gives a step of 0.
    clock.setFailing(true);
    frame(1.0);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.f);
}

TEST_F(DirectorTest, PushThenPopReentersTheCoveredSceneWithoutCleanup) {
    RecordingScene* a = RecordingScene::make("a");
    a->schedule(schedule_selector(RecordingScene::tick));
    director->runWithScene(a);
    frame();
    frame(0.5);
    ASSERT_EQ(a->ticks.size(), 1u);

    RecordingScene* b = RecordingScene::make("b");
    director->pushScene(b);
    g_events.clear();
    frame(0.5);
    // The covered scene exits but gets no cleanup, so its timers survive, only paused.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.tick", "a.exit", "b.enter", "b.enterDone", "b.draw"}));
    EXPECT_EQ(director->getSceneCount(), 2u);

    frame(0.5); // a is paused: no tick
    director->popScene();
    g_events.clear();
    frame(0.5);
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.exit", "b.cleanup", "b.freed", "a.enter", "a.enterDone",
                                                  "a.draw"}));
    // The ticks add up to 3: one before the push, one in the frame that switches to b, none while
    // covered or in the frame that returns, since timers run before the switch, and one here.
    frame(0.5);
    EXPECT_EQ(a->ticks.size(), 3u) << "the covered scene's timer goes on where it was";
}

TEST_F(DirectorTest, ReplacingTheStackLetsGoOfTheCoveredScenesToo) {
    director->runWithScene(RecordingScene::make("a"));
    frame();
    director->pushScene(RecordingScene::make("b"));
    frame();
    director->pushScene(RecordingScene::make("c"));
    frame();
    g_events.clear();
    director->replaceSceneStack(RecordingScene::make("d"));
    // Scenes a and b had their exit when they were covered, so only cleanup is left. The running
    // scene c must stay until the next frame makes the switch.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.cleanup", "a.freed", "b.cleanup", "b.freed"}))
        << "the covered scenes go at once, without a second exit";
    g_events.clear();
    frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.exit", "c.cleanup", "c.freed", "d.enter", "d.enterDone",
                                                  "d.draw"}));
    EXPECT_EQ(director->getSceneCount(), 1u) << "nothing of the old stack comes back";
}

TEST_F(DirectorTest, TwoReplacesInOneFrameSwitchOnlyToTheSecond) {
    director->runWithScene(RecordingScene::make("a"));
    frame();
    director->replaceScene(RecordingScene::make("b"));
    director->replaceScene(RecordingScene::make("c"));
    g_events.clear();
    frame();
    // Scene b was never entered, so it gets neither exit nor cleanup. It is freed last because its
    // autoreleased reference is held until the pool drains after drawing.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exit", "a.cleanup", "a.freed", "c.enter", "c.enterDone",
                                                  "c.draw", "b.freed"}));
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PauseDrawsEveryQuarterSecondWithoutTicksAndResumeRestores) {
    RecordingScene* a = RecordingScene::make("a");
    a->schedule(schedule_selector(RecordingScene::tick));
    director->runWithScene(a);
    EXPECT_DOUBLE_EQ(driver.getAnimationInterval(), 1.0 / 30);
    // The first frame enters the scene and the second one ticks, so there is a count to compare
    // with.
    driver.stepFrames(2);
    size_t ticksBefore = a->ticks.size();

    director->pause();
    // A second pause must change nothing: if it saved the slow 0.25 s interval as the one to
    // restore, resume would not bring 1/30 back.
    director->pause();
    EXPECT_DOUBLE_EQ(driver.getAnimationInterval(), 0.25);
    EXPECT_TRUE(director->isPaused());
    unsigned int framesBefore = director->getTotalFrames();
    g_events.clear();
    driver.stepFrames(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.draw", "a.draw"}));
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.25f) << "frames come every quarter second";
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 2);
    EXPECT_EQ(a->ticks.size(), ticksBefore);

    clock.advance(10.0); // time spent paused does not count
    director->resume();
    EXPECT_DOUBLE_EQ(driver.getAnimationInterval(), 1.0 / 30);
    frame(0.5);
    // Resuming takes a new time reference, so the step is 0.5 and not 10.5.
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(a->ticks.back(), 0.5f);
}

TEST_F(DirectorTest, HugeTimeStepRunsOneBoundedFrame) {
    RecordingScene* a = RecordingScene::make("a");
    // An interval of 0.001 s would be due a billion times in the step of 1.0e6 s below if missed
    // firings were made up for.
    a->schedule(schedule_selector(RecordingScene::tick), 0.001f);
    auto* action = new CCActionInterval();
    action->initWithDuration(2.f);
    a->runAction(action);
    // The scene's running action holds its own reference, so the one from new is given up here.
    action->release();
    director->runWithScene(a);
    frame();
    frame();      // the timer's and the action's first steps count no time
    frame(1.0e6); // the process sat in a debugger
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 1.0e6f);
    EXPECT_EQ(a->ticks.size(), 1u) << "a timer fires at most once per frame";
    EXPECT_EQ(a->numberOfRunningActions(), 0u) << "the action reached its end in one step";
}

TEST_F(DirectorTest, MainThreadWorkRunsOncePerFrameBeforeDrawing) {
    director->runWithScene(RecordingScene::make("a"));
    CCMainThreadQueue::sharedQueue()->post([] { g_events.push_back("work"); });
    frame();
    // The queue is emptied even before the first scene is entered, so posted work cannot count on
    // a running scene.
    EXPECT_EQ(g_events, (std::vector<std::string>{"work", "a.enter", "a.enterDone", "a.draw"}));
    EXPECT_TRUE(CCMainThreadQueue::sharedQueue()->empty());
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirectorAndPurgesTheSingletons) {
    director->runWithScene(RecordingScene::make("a"));
    frame();
    // Puts one observer into the present centre, so that a count of 0 later proves it was
    // replaced. The null selector does no harm, as nothing is posted.
    CCNotificationCenter::sharedNotificationCenter()->addObserver(director, nullptr, "x", nullptr);

    // With no scene left to return to, the pop becomes an end of the director, carried out in the
    // next frame.
    director->popScene();
    g_events.clear();
    frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exit", "a.cleanup", "a.freed"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getSceneCount(), 0u);
    EXPECT_EQ(CCNotificationCenter::sharedNotificationCenter()->observerCount(), 0u) << "a new centre";

    g_events.clear();
    // A late call from the frame driver must be harmless after the end.
    frame();
    EXPECT_TRUE(g_events.empty()) << "nothing is drawn after the end";
}

TEST_F(DirectorTest, RetinaNeedsAViewThatCanDrawAtScaleTwo) {
    // No view was given to the director in this fixture, so the request is refused and the scale
    // factor stays 1.
    EXPECT_FALSE(director->enableRetinaDisplay(true));
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.f);
}

// The result is a level, not the version itself: 1.0 gives 1, 1.1 gives 2, 2.0 gives 3 and all
// else 0. Only the number right after the prefix counts, so a 3.2 followed by a driver's 1.0 is
// still 0. Null, empty text, letters and a number too long for an integer give 0 as well.
TEST(GlesVersionText, TheNumberAfterThePrefixCounts) {
    struct Case {
        const char* text;
        int version;
    } cases[] = {
        {"OpenGL ES-CM 1.1 Mesa 21.1.0", 2},
        {"OpenGL ES-CM 1.0 Apple", 1},
        {"OpenGL ES-CL 1.1", 2},
        {"OpenGL ES 2.0 Mesa 22.3.6", 3},
        {"OpenGL ES 3.2 Mesa 1.0", 0},
        {"OpenGL ES-CM 1.1.0", 2},
        {"Something 1.1", 0},
        {"OpenGL ES-CM x.1", 0},
        {"OpenGL ES-CM 99999999999999999999.1", 0},
        {"", 0},
        {nullptr, 0},
    };
    // The message swaps null for a word, because streaming a null character pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(ccGlesVersionFromText(c.text), c.version) << (c.text ? c.text : "null");
}

} // namespace
