// Scene transitions run by the director in the headless context: what shows
// at the fade's midpoint and end, the order in which the two scenes leave and
// enter, and touch input held off while a transition lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/layers/CCLayerColor.h"
#include "engine/layers/CCTransitionFade.h"
#include "engine/layers/CCTransitionMoveIn.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

std::vector<std::string> g_events;

// A scene filled with one colour that writes its lifecycle into g_events and
// counts the touches its full-window layer receives.
class ColourScene : public CCScene {
public:
    static ColourScene* make(const std::string& name, ccColor4B colour) {
        auto* scene = new ColourScene(name);
        scene->init();
        scene->addChild(CCLayerColor::layerWithColor(colour));
        scene->m_pTouchLayer = new TouchCounter();
        scene->m_pTouchLayer->init();
        scene->m_pTouchLayer->setIsTouchEnabled(true);
        scene->addChild(scene->m_pTouchLayer);
        scene->m_pTouchLayer->release();
        scene->autorelease();
        return scene;
    }
    ~ColourScene() override { g_events.push_back(m_name + ".freed"); }
    void onEnter() override {
        note("enter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        note("exit");
        CCScene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        CCScene::cleanup();
    }
    int touches() const { return m_pTouchLayer->began; }

private:
    struct TouchCounter : public CCLayer {
        void ccTouchesBegan(CCSet*, CCEvent*) override { ++began; }
        int began = 0;
    };
    explicit ColourScene(std::string name) : m_name(std::move(name)) {}
    void note(const char* what) { g_events.push_back(m_name + "." + what); }
    std::string m_name;
    TouchCounter* m_pTouchLayer = nullptr;
};

constexpr ccColor4B kRed{255, 0, 0, 255};
constexpr ccColor4B kGreen{0, 255, 0, 255};

class TransitionGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(start(64, 48));
        g_events.clear();
        outgoing = ColourScene::make("A", kRed);
        incoming = ColourScene::make("B", kGreen);
        incoming->retain(); // frames drain the autorelease pool
        drawFrame(outgoing);
        g_events.clear();
    }
    void TearDown() override {
        slots().reset();
        HeadlessDirectorTest::TearDown();
        incoming->release();
    }

    // One frame after `seconds`; the centre pixel.
    uint32_t frameAfter(double seconds) {
        clock.advance(seconds);
        director->mainLoop();
        return readFrame().pixelAt(32, 24);
    }
    // Frames until the incoming scene runs (at most ten).
    void runUntilHandedOver() {
        for (int i = 0; i < 10 && director->getRunningScene() != incoming; ++i)
            frameAfter(1.0 / 30);
        ASSERT_EQ(director->getRunningScene(), incoming);
    }
    static CCTouchSlots& slots() { return CCGLViewBridge::sharedOpenGLView()->getTouchSlots(); }
    void tap(intptr_t finger) {
        slots().touchesBegan({{finger, 32, 24}});
        slots().touchesEnded({{finger, 32, 24}});
    }

    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    ColourScene* outgoing = nullptr;
    ColourScene* incoming = nullptr;
};

TEST_F(TransitionGLTest, AFadeCoversTheOldSceneThenUncoversTheNewOne) {
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, incoming, ccc3(0, 0, 255));
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);

    EXPECT_EQ(frameAfter(1.0 / 30), 0xFF0000FFu); // entered; the cover starts clear
    EXPECT_EQ(g_events, std::vector<std::string>{"B.enter"});
    auto* cover = static_cast<CCLayerColor*>(fade->getChildByTag(CCTransitionFade::kSceneFade));
    ASSERT_NE(cover, nullptr);
    cover->retain();      // the transition drops it when it leaves
    frameAfter(1.0 / 30); // the fade's first step takes no time

    frameAfter(0.25);
    EXPECT_NEAR(cover->getOpacity(), 127, 1);
    EXPECT_TRUE(outgoing->getIsVisible());
    EXPECT_FALSE(incoming->getIsVisible());

    // Midpoint: the colour alone, the scenes swapped beneath it.
    EXPECT_EQ(frameAfter(0.25), 0x0000FFFFu);
    EXPECT_EQ(cover->getOpacity(), 255);
    EXPECT_FALSE(outgoing->getIsVisible());
    EXPECT_TRUE(incoming->getIsVisible());

    // End: the new scene uncovered.
    EXPECT_EQ(frameAfter(0.5), 0x00FF00FFu);
    EXPECT_EQ(cover->getOpacity(), 0);
    cover->release();

    runUntilHandedOver();
    frameAfter(1.0 / 30); // the autorelease pool lets the old scene go
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"B.enter", "A.exit", "B.enterDone", "A.cleanup", "A.freed"}));
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    EXPECT_EQ(frameAfter(1.0 / 30), 0x00FF00FFu);
}

// Told to, a fade lets the old scene go once it is hidden at the midpoint,
// before the new one is filled; what shows is the same as without.
TEST_F(TransitionGLTest, AnOldSceneLetGoAtTheMidpointLeavesBeforeTheNewOneIsFilled) {
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, incoming, ccc3(0, 0, 255));
    ASSERT_NE(fade, nullptr);
    fade->letOutgoingLeaveWhenHidden([] { g_events.push_back("filled"); });
    director->replaceScene(fade);
    frameAfter(1.0 / 30);
    frameAfter(1.0 / 30);
    EXPECT_NE(frameAfter(0.25) & 0xFF000000u, 0u) << "the old scene under the cover";
    EXPECT_EQ(g_events, std::vector<std::string>{"B.enter"});

    EXPECT_EQ(frameAfter(0.25), 0x0000FFFFu);
    EXPECT_EQ(g_events, (std::vector<std::string>{"B.enter", "A.exit", "A.cleanup", "A.freed", "filled"}));
    EXPECT_EQ(frameAfter(0.5), 0x00FF00FFu);
    runUntilHandedOver();
    frameAfter(1.0 / 30);
    EXPECT_EQ(g_events, (std::vector<std::string>{"B.enter", "A.exit", "A.cleanup", "A.freed", "filled",
                                                  "B.enterDone"}));
}

TEST_F(TransitionGLTest, WhatOpensDuringATransitionStaysOnTheSceneItHandsOverTo) {
    EXPECT_EQ(outgoing->getSceneAfterTransition(), outgoing);
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(0.2f, incoming, ccc3(0, 0, 255));
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    frameAfter(1.0 / 30);
    frameAfter(1.0 / 30);
    ASSERT_EQ(director->getRunningScene(), fade);
    ASSERT_EQ(fade->getSceneAfterTransition(), incoming);

    // A layer opened on the scene after the transition, as a pop-up is, is
    // still there once the new scene runs.
    CCLayerColor* box = CCLayerColor::layerWithColor(kRed);
    fade->getSceneAfterTransition()->addChild(box);
    frameAfter(0.3);
    runUntilHandedOver();
    EXPECT_EQ(box->getParent(), incoming);
    EXPECT_EQ(frameAfter(1.0 / 30), 0xFF0000FFu);
}

TEST_F(TransitionGLTest, NoTouchReachesEitherSceneWhileATransitionRuns) {
    outgoing->retain(); // counted after it is gone from the director
    director->replaceScene(CCTransitionFade::transitionWithDuration(0.2f, incoming, ccc3(0, 0, 0)));
    tap(1); // before the transition is even entered
    for (int i = 0; i < 4; ++i) {
        frameAfter(0.05);
        tap(2 + i);
    }
    runUntilHandedOver();
    EXPECT_EQ(outgoing->touches() + incoming->touches(), 0);
    outgoing->release();
    tap(9);
    EXPECT_EQ(incoming->touches(), 1);
}

TEST_F(TransitionGLTest, APushedMoveInSlidesFromTheRightAndLeavesTheOldSceneOnTheStack) {
    CCTransitionMoveInR* move = CCTransitionMoveInR::transitionWithDuration(1.0f, incoming);
    ASSERT_NE(move, nullptr);
    director->pushScene(move);
    frameAfter(1.0 / 30);
    EXPECT_FLOAT_EQ(incoming->getPosition().x, 64.f);
    frameAfter(1.0 / 30);
    frameAfter(0.5);
    // Eased out at rate 2: 1 - sqrt(0.5) of the way left to go.
    EXPECT_NEAR(incoming->getPosition().x, 64.f * (1.f - 0.70710678f), 0.01f);
    EXPECT_EQ(frameAfter(0.5), 0x00FF00FFu);

    runUntilHandedOver();
    EXPECT_EQ(g_events, (std::vector<std::string>{"B.enter", "A.exit", "B.enterDone"}));
    EXPECT_EQ(director->getSceneCount(), 2u);
    EXPECT_TRUE(outgoing->getIsVisible());
    EXPECT_FLOAT_EQ(incoming->getPosition().x, 0.f);
    EXPECT_TRUE(dispatcher->isDispatchEvents());
}

// A screen asks for a fade and, in the same frame, for another scene change:
// the unused transition must not leave the game deaf to touches.
TEST_F(TransitionGLTest, ATransitionThatNeverRunsGivesTouchesBack) {
    director->replaceScene(CCTransitionFade::transitionWithDuration(1.0f, incoming, ccc3(0, 0, 0)));
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    director->replaceScene(incoming);
    frameAfter(1.0 / 30);
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    tap(1);
    EXPECT_EQ(incoming->touches(), 1);
}

TEST_F(TransitionGLTest, TouchesStayOffWhileALaterTransitionStillRuns) {
    ColourScene* third = ColourScene::make("C", kRed); // freed with the first transition
    director->replaceScene(CCTransitionFade::transitionWithDuration(1.0f, third, ccc3(0, 0, 0)));
    director->replaceScene(CCTransitionMoveInR::transitionWithDuration(0.2f, incoming));
    frameAfter(1.0 / 30); // the first transition is gone now
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    frameAfter(0.1);
    frameAfter(0.2);
    runUntilHandedOver();
    EXPECT_TRUE(dispatcher->isDispatchEvents());
}

// A scene change asked for while a fade runs, as a reply that comes during
// the fade into the game asks for the battle: it reaches the screen once the
// fade has handed over, and the fade's own scene never comes back over it.
struct ChangeDuringFade {
    const char* name;
    void (*ask)(CCDirector* director, CCScene* next, CCScene* earlier);
    unsigned int stack;   // scenes on the director's stack at the end
    bool incomingCleaned; // the fade's own incoming scene cleaned up
};

class ChangeDuringFadeGLTest : public TransitionGLTest,
                               public ::testing::WithParamInterface<ChangeDuringFade> {};

TEST_P(ChangeDuringFadeGLTest, ReachesTheScreenAfterTheFade) {
    const ChangeDuringFade& c = GetParam();
    constexpr ccColor4B kBlue{0, 0, 255, 255};
    ColourScene* next = ColourScene::make("C", kBlue);
    next->retain();
    ColourScene* earlier = ColourScene::make("D", kRed); // asked first, then overtaken
    earlier->retain();
    director->replaceScene(CCTransitionFade::transitionWithDuration(1.0f, incoming, ccc3(0, 0, 0)));
    frameAfter(1.0 / 30);
    frameAfter(1.0 / 30);
    frameAfter(0.3);
    ASSERT_TRUE(director->getRunningScene()->isTransition());

    c.ask(director, next, earlier);
    for (int i = 0; i < 60 && director->getRunningScene() != next; ++i)
        frameAfter(0.1);
    ASSERT_EQ(director->getRunningScene(), next) << "the scene asked for never came";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(frameAfter(0.1), 0x0000FFFFu) << "frame " << i << " after the hand-over";
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(director->getSceneCount(), c.stack);

    auto count = [](const std::string& event) { return std::count(g_events.begin(), g_events.end(), event); };
    EXPECT_EQ(count("C.enter"), 1);
    EXPECT_EQ(count("C.enterDone"), 1);
    EXPECT_EQ(count("B.exit"), 1) << "the fade's own scene left the screen";
    EXPECT_EQ(count("B.cleanup"), c.incomingCleaned ? 1 : 0);
    EXPECT_EQ(count("D.enter"), 0) << "a change overtaken by a later one never shows";
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    tap(1);
    EXPECT_EQ(next->touches(), 1);
    next->release();
    earlier->release();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeDuringFadeGLTest,
    ::testing::Values(
        ChangeDuringFade{"replace", [](CCDirector* d, CCScene* next, CCScene*) { d->replaceScene(next); }, 1,
                         true},
        ChangeDuringFade{"fade",
                         [](CCDirector* d, CCScene* next, CCScene*) {
                             d->replaceScene(
                                 CCTransitionFade::transitionWithDuration(0.5f, next, ccc3(0, 0, 0)));
                         },
                         1, true},
        ChangeDuringFade{"push", [](CCDirector* d, CCScene* next, CCScene*) { d->pushScene(next); }, 2,
                         false},
        ChangeDuringFade{"latest_of_two",
                         [](CCDirector* d, CCScene* next, CCScene* earlier) {
                             d->replaceScene(earlier);
                             d->replaceScene(next);
                         },
                         1, true}),
    [](const ::testing::TestParamInfo<ChangeDuringFade>& info) { return std::string(info.param.name); });

TEST_F(TransitionGLTest, ATransitionNeedsARunningSceneAndANewOne) {
    EXPECT_EQ(CCTransitionFade::transitionWithDuration(1.0f, outgoing, ccc3(0, 0, 0)), nullptr);
    EXPECT_EQ(CCTransitionMoveInR::transitionWithDuration(1.0f, nullptr), nullptr);
    EXPECT_TRUE(dispatcher->isDispatchEvents());
}

} // namespace
