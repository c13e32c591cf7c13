// The script runner on the headless game: lines due at one time run in their
// order, each on what the one before it left, so a screenshot is the screen
// as it stood before the line after it, whatever that line does. A touch goes
// down only once the screen stands still, and a drag moves a page by its
// distance and no further, at any pace of frames a window keeps.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/ScriptedRun.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/widgets/panels/VScrollLayer.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/nodes/CCScene.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "tests/common/pages/TestPage.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ScreenTest.h"

// Screens a script names by their class (so outside the anonymous namespace).

// A box that takes taps only once it stands still, as the game's boxes do: a
// tap while it pops in or slides on is lost.
class ArrivingBox : public CCLayerColor {
public:
    static ArrivingBox* create() {
        auto* box = new ArrivingBox();
        box->initWithColor(ccc4(0, 0, 255, 255), 200, 200);
        box->setPosition(CCPoint(60, 140));
        box->setIsTouchEnabled(true);
        box->autorelease();
        return box;
    }
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -1000, true);
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return true; }
    void ccTouchEnded(CCTouch*, CCEvent*) override { ++(numberOfRunningActions() > 0 ? lost : taken); }
    int taken = 0, lost = 0;
};

// A screen whose number of taps depends on its pace, as a result screen's: a
// tap taken starts a phase of 0.7 s in which taps are lost, and the fourth
// puts a DoneMark on it, or takes the screen away.
class DoneMark : public CCNode {
public:
    static DoneMark* create() {
        auto* mark = new DoneMark();
        mark->autorelease();
        return mark;
    }
};
class PhasedScreen : public CCLayerColor {
public:
    static PhasedScreen* create(bool leaves) {
        auto* screen = new PhasedScreen();
        screen->initWithColor(ccc4(0, 255, 0, 255));
        screen->m_leaves = leaves;
        screen->setIsTouchEnabled(true);
        screen->autorelease();
        return screen;
    }
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -1000, true);
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return true; }
    void ccTouchEnded(CCTouch*, CCEvent*) override {
        if (m_busy) {
            ++lost;
            return;
        }
        ++taken;
        if (taken < 4) {
            m_busy = true;
            schedule(schedule_selector(PhasedScreen::endPhase), 0.7f);
        } else if (m_leaves) {
            removeFromParentAndCleanup(true);
        } else {
            addChild(DoneMark::create());
        }
    }
    void endPhase(float) {
        unschedule(schedule_selector(PhasedScreen::endPhase));
        m_busy = false;
    }
    // Counted beyond the screen's life: it may leave.
    static inline int taken = 0, lost = 0;

private:
    bool m_leaves = false;
    bool m_busy = false;
};

namespace {

const ccColor3B kRed = {255, 0, 0};
const ccColor3B kBlue = {0, 0, 255};

// A screen that turns from red to blue at the first tap.
class TapTurnsBlue : public CCLayerColor {
public:
    static TapTurnsBlue* create() {
        auto* layer = new TapTurnsBlue();
        layer->initWithColor(ccc4(kRed.r, kRed.g, kRed.b, 255));
        layer->setIsTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    void ccTouchesEnded(CCSet*, CCEvent*) override { setColor(kBlue); }
};

class ScriptedRunGLTest : public ScreenTest {
protected:
    // Plays the script on the screen until its last line has run (or, when
    // not `toItsEnd`, for two seconds).
    void play(const std::string& script, bool toItsEnd = true) {
        CCScene* scene = CCScene::node();
        scene->addChild(TapTurnsBlue::create());
        show(scene);
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script, &steps, &error)) << error;
        ScriptPlayer::start(steps);
        advance(2.0);
        if (toItsEnd) {
            ASSERT_NE(log().text().find("script: the last line ran"), std::string::npos) << log().text();
        }
    }
    // The colour in the middle of a screenshot the script took.
    ccColor3B shotColour(const std::string& file) {
        golden::Picture picture;
        if (!golden::readPNG(file, &picture) || picture.width == 0) {
            ADD_FAILURE() << "no picture " << file;
            return {};
        }
        const size_t at = (static_cast<size_t>(picture.height / 2) * picture.width + picture.width / 2) * 4;
        return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]};
    }
    static bool same(const ccColor3B& a, const ccColor3B& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
    std::string shot(const std::string& name) {
        std::filesystem::create_directories(cachesDir());
        return (std::filesystem::path(cachesDir()) / name).string();
    }
    // Starts the script on what the running scene shows.
    void startScript(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script, &steps, &error)) << error;
        ScriptPlayer::start(steps);
    }
    // Frames of these lengths in turn until `seconds` of game time have
    // passed: a window's pace, steady or with the stalls of a busy machine.
    void runFrames(double seconds, const std::vector<double>& pace) {
        double passed = 0;
        for (size_t i = 0; passed < seconds; ++i) {
            const double dt = pace[i % pace.size()];
            clock().advance(dt);
            CCDirector::sharedDirector()->mainLoop();
            passed += dt;
        }
    }
    struct Pace {
        const char* name;
        std::vector<double> frames;
    };
    // Steady paces, and one that stalls for a third of a second every third frame.
    const std::vector<Pace> paces = {
        {"60 a second", {1.0 / 60}},
        {"30 a second", {1.0 / 30}},
        {"8 a second", {1.0 / 8}},
        {"stalls", {1.0 / 30, 1.0 / 30, 0.35}},
    };
};

// A screenshot and then a tap at one second: the picture is the screen before
// the tap; the next screenshot at that second shows what the tap did.
TEST_F(ScriptedRunGLTest, AScreenshotShowsTheScreenBeforeTheLinesAfterIt) {
    play("at 0.5 screenshot " + shot("before.png") + "\n" + //
         "at 0.5 tap 160 240\n" +                           //
         "at 0.5 screenshot " + shot("after.png") + "\n" +  //
         "at 0.5 screenshot " + shot("after-again.png") + "\n");
    EXPECT_TRUE(same(shotColour(shot("before.png")), kRed));
    EXPECT_TRUE(same(shotColour(shot("after.png")), kBlue));
    EXPECT_TRUE(same(shotColour(shot("after-again.png")), kBlue));
}

// Lines at different times were always apart; so they stay.
TEST_F(ScriptedRunGLTest, LinesAtDifferentTimesTakeTheirOwnFrames) {
    play("at 0.5 screenshot " + shot("first.png") + "\n" + //
         "at 0.8 tap 160 240\n" +                          //
         "at 1.0 screenshot " + shot("second.png") + "\n");
    EXPECT_TRUE(same(shotColour(shot("first.png")), kRed));
    EXPECT_TRUE(same(shotColour(shot("second.png")), kBlue));
}

// A wait for the screen holds while a notice page is still being drawn, in a
// process of its own, however long that takes a busy machine: until its
// answer the page's view shows nothing, and a screenshot after the wait would
// picture an empty panel. Once the page is done, the same wait is met.
TEST_F(ScriptedRunGLTest, AWaitHoldsWhileANoticePageIsBeingDrawn) {
    // The painter's settings are put back however the test ends.
    struct SettingsKept {
        const CCHtmlPainter::Settings saved = CCHtmlPainter::settings();
        ~SettingsKept() { CCHtmlPainter::settings() = saved; }
    } kept;
    const std::string silent = shot("silent-painter");
    { std::ofstream(silent) << "#!/bin/sh\nexec sleep 60\n"; }
    std::filesystem::permissions(silent, std::filesystem::perms::owner_all);
    CCHtmlPainter::settings().program = silent;
    CCHtmlPaintRequest request;
    request.page = "<p>notice</p>";
    request.width = request.viewHeight = 100;
    CCHtmlPainter painter;
    painter.start(request);
    ASSERT_EQ(CCHtmlPainter::drawingCount(), 1);
    for (const char* wait : {"wait idle 1", "wait shown CCScene 1"}) {
        SCOPED_TRACE(wait);
        log().clear();
        play(std::string("at 0.2 ") + wait + "\n", false);
        EXPECT_TRUE(ScriptPlayer::runFailed()) << log().text();
    }
    painter.stop();
    log().clear();
    play("at 0.2 wait idle 1\n");
    EXPECT_FALSE(ScriptPlayer::runFailed()) << log().text();
}

// A box that pops in or slides on takes no tap until it stands still: the
// tap after a wait for it, or a tap on its own while it arrives, lands once
// it does, however long the frames take.
TEST_F(ScriptedRunGLTest, ATapLandsOnlyOnceWhatItTapsStandsStill) {
    struct Arrival {
        const char* name;
        void (*start)(ArrivingBox* box);
    };
    const Arrival arrivals[] = {
        {"pops in",
         [](ArrivingBox* box) {
             box->setScale(0.2f);
             box->runAction(CCScaleTo::actionWithDuration(0.5f, 1.f));
         }},
        {"slides on",
         [](ArrivingBox* box) {
             box->setPosition(CCPoint(-200, 140));
             box->runAction(CCMoveTo::actionWithDuration(0.5f, CCPoint(60, 140)));
         }},
    };
    const char* scripts[] = {"at 0.1 wait shown ArrivingBox 5\nat 0.1 tap 160 240\n",
                             "at 0.45 tap 160 240\n"};
    for (const Arrival& arrival : arrivals)
        for (const char* script : scripts)
            for (const Pace& pace : paces) {
                SCOPED_TRACE(std::string(arrival.name) + ", " + pace.name + ": " + script);
                show(CCScene::node());
                startScript(script);
                runFrames(0.3, pace.frames);
                ArrivingBox* box = ArrivingBox::create();
                runningScene()->addChild(box);
                arrival.start(box);
                runFrames(3, pace.frames);
                EXPECT_EQ(box->lost, 0) << log().text();
                EXPECT_EQ(box->taken, 1) << log().text();
                EXPECT_FALSE(ScriptPlayer::runFailed());
            }
}

// A screen that takes as many taps as its phases need gets them, each once
// it has taken the last, and none after what the line waits for has come.
TEST_F(ScriptedRunGLTest, TapsUntilAScreenComesOrGoesStopThereAtAnyPace) {
    struct Case {
        const char* script;
        bool leaves;
    };
    const Case cases[] = {
        {"at 0.1 tap 160 240 until shown DoneMark 20\n", false},
        {"at 0.1 tap 160 240 until gone PhasedScreen 20\n", true},
    };
    for (const Case& c : cases)
        for (const Pace& pace : paces) {
            SCOPED_TRACE(std::string(pace.name) + ": " + c.script);
            CCScene* scene = CCScene::node();
            TapTurnsBlue* under = TapTurnsBlue::create();
            scene->addChild(under);
            scene->addChild(PhasedScreen::create(c.leaves));
            show(scene);
            PhasedScreen::taken = PhasedScreen::lost = 0;
            startScript(c.script);
            runFrames(12, pace.frames);
            EXPECT_NE(log().text().find("script: the last line ran"), std::string::npos) << log().text();
            EXPECT_EQ(PhasedScreen::taken, 4);
            EXPECT_EQ(PhasedScreen::lost, 0) << "a tap goes once the screen has taken the last";
            EXPECT_TRUE(same(under->getColor(), kRed)) << "no tap once the screen has gone";
            log().clear();
        }
    show(CCScene::node());
    startScript("at 0.1 tap 160 240 until shown DoneMark 3\n");
    runFrames(5, {1.0 / 30});
    EXPECT_TRUE(ScriptPlayer::runFailed());
    EXPECT_NE(log().text().find("script: line 1: DoneMark was not shown within 3 s of taps"),
              std::string::npos)
        << log().text();
}

// A drag moves a scroll layer by its own distance and the page stays there:
// its finger reaches the last point and rests before it lifts, and the
// inertia is timed on the script's clock, so no fling carries the page on,
// whatever the pace of the frames or the processor's time meanwhile.
TEST_F(ScriptedRunGLTest, ADragScrollsAPageByItsDistanceAtAnyPace) {
    const char* drag = "at 0.2 drag 160 380 160 180 0.5\n"; // 200 points up
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        {
            SCOPED_TRACE("a pop-up's scroll layer");
            CCScene* scene = CCScene::node();
            Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(400, 600));
            layer->setAnchorPoint(CCPoint(0, 0));
            layer->setPosition(CCPoint(60, 60));
            for (int i = 0; i < 10; ++i) {
                CCNode* block = CCNode::node();
                block->setContentSizeInPixels(CCSize(200, 200));
                layer->addItem(block);
            }
            scene->addChild(layer);
            show(scene);
            startScript(drag);
            runFrames(4, pace.frames);
            // Touch points are used as they come: 200 of them.
            EXPECT_FLOAT_EQ(layer->getInnerPanel()->getPositionInPixels().y, 200) << log().text();
        }
        {
            SCOPED_TRACE("a menu page");
            CCScene* scene = CCScene::node();
            CCNode* container = CCNode::node();
            scene->addChild(container);
            show(scene);
            Navigator::shared()->setViewContainer(container);
            Navigator::shared()->setGameScene(scene);
            NavigatorViewGroup* group = NavigatorViewGroup::create(container);
            group->retain();
            Navigator::shared()->setCurrentGroup(group);
            // Six rows of 150 that overflow the page by 493.
            pagetest::TestPage* page =
                pagetest::TestPage::make(group, std::vector<pagetest::RowLayout>(6, {150}));
            group->pushView(page);
            page->showAnimated(nullptr, NavigatorView::kSlideDuration);
            runFrames(0.5, {1.0 / 30});
            startScript(drag);
            runFrames(4, pace.frames);
            // A page moves twice the finger's way on a phone.
            EXPECT_FLOAT_EQ(page->getPanel()->getPositionInPixels().y, 400) << log().text();
            EXPECT_EQ(page->rowClicks, 0) << "a drag taps no row";
            group->release();
        }
    }
}

} // namespace
