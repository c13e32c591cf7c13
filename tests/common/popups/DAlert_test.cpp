// DAlert and its tutorial variant on the running scene: placements, taps
// around the buttons, taps while popping, call-backs, sounds and what the
// tutorial hears.
#include <gtest/gtest.h>

#include "common/popups/AlertTutorial.h"
#include "common/popups/DAlert.h"
#include "common/popups/DAlert_Novice.h"
#include "common/widgets/CCButton.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/layers/CCTransitionFade.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

using popuptest::Listener;

// Stands where the tutorial step machine would; writes what it hears into a
// log it may share with a listener.
class FakeTutorial : public AlertTutorial {
public:
    // Both numbers have to match. They start at -1, so a test that sets no step matches none of
    // the real ones.
    bool isStep(int main, int single) override { return main == mainStep && single == singleStep; }
    // Moves the step on before logging, so a test can check the new number as well as the order of
    // the calls.
    void nextSingleStep() override {
        ++singleStep;
        log->push_back("next step");
    }
    void onAlertCancelled() override { log->push_back("tutorial told of cancel"); }
    int mainStep = -1, singleStep = -1;
    // Not owned, and written to without a check, so it has to be set before a box can report
    // anything. The fixture points it at the listener's calls.
    std::vector<std::string>* log = nullptr;
};

class DAlertGLTest : public popuptest::PopupGLTest {
protected:
    // The tutorial shares the listener's log, so one list shows the order of call-backs and
    // tutorial calls. The log is set before the tutorial is registered, so nothing can reach it
    // without one.
    void SetUp() override {
        PopupGLTest::SetUp();
        tutorial.log = &listener.calls;
        setAlertTutorial(&tutorial);
    }
    // Kept boxes are released and the tutorial is unregistered before the base fixture goes. The
    // tutorial is a member of this fixture, so a pointer left registered would outlive it.
    void TearDown() override {
        TearDownKept();
        setAlertTutorial(nullptr);
        PopupGLTest::TearDown();
    }
    CCCallFunc* call() {
        return CCCallFunc::actionWithTarget(&listener, callfunc_selector(Listener::onCall));
    }
    // A box up and done popping in.
    // Kept by the test too, so it can be looked at after it left the scene.
    DAlert* settled(bool withCancel, int placement = DAlert::kMiddle) {
        // OK and Cancel get the same call-back, so both log "call". What tells them apart is the
        // "tutorial told of cancel" that follows a cancel.
        DAlert* box = DAlert::show("标题", "消息", call(), call(), withCancel, placement);
        kept.push_back(box);
        box->retain();
        // Taps during the pop-in are ignored, so it has to end before a test presses anything.
        advance(0.3);
        return box;
    }
    void TearDownKept() {
        for (DAlert* box : kept)
            box->release();
        kept.clear();
    }
    std::vector<DAlert*> kept;
    // Box-space point to the screen.
    static CCPoint onScreen(DAlert* box, CCPoint p) { return box->convertToWorldSpace(p); }
    bool onScene(DAlert* box) { return box->getParent() == scene; }

    Listener listener;
    FakeTutorial tutorial;
};

// Positions are in points on a 320 by 480 screen: the middle is (160, 240), and the low and high
// placements differ only in y. They are checked right after show(), with no time passed, so the
// place does not depend on the pop-in.
TEST_F(DAlertGLTest, PlacementsPutTheBoxAtTheirHeights) {
    struct Case {
        int placement;
        CCPoint position;
    } cases[] = {{0, {160, 240}}, {1, {160, 135}}, {2, {160, 368}}, {7, {320, 480}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        DAlert* box = DAlert::show("t", "m", nullptr, nullptr, false, c.placement);
        EXPECT_EQ(box->getParent(), scene);
        EXPECT_EQ(box->getZOrder(), DAlert::kZOrder);
        EXPECT_FLOAT_EQ(box->getPosition().x, c.position.x);
        EXPECT_FLOAT_EQ(box->getPosition().y, c.position.y);
        box->removeFromParent();
    }
}

// The placement follows from both numbers together: (0, 9) puts the box low, while (0, 10) puts it
// high. The last four pairs have no place of their own and fall back to the middle.
TEST_F(DAlertGLTest, TheTutorialBoxIsPlacedByTheStep) {
    struct Case {
        int main, single, placement;
    } cases[] = {
        {0, 4, 2},  {0, 20, 2}, {3, 2, 2}, {0, 10, 2}, {0, 13, 2}, {1, 4, 2}, {1, 6, 2}, {1, 9, 2},
        {0, 5, 1},  {0, 6, 1},  {0, 7, 1}, {0, 8, 1},  {0, 9, 1},  {7, 4, 1}, {1, 1, 1}, {1, 12, 1},
        {0, 15, 1}, {6, 4, 1},  {6, 1, 1}, {1, 8, 1},  {0, 0, 0},  {1, 5, 0}, {4, 2, 0}, {9, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.main << "," << c.single << ")");
        // The step is set first, because create() picks the placement and puts the box up in one
        // go.
        tutorial.mainStep = c.main;
        tutorial.singleStep = c.single;
        DAlert_Novice* box = DAlert_Novice::create("guide");
        EXPECT_EQ(box->getPlacement(), c.placement);
        EXPECT_FALSE(box->getCancelButton()->getIsVisible());
        box->removeFromParent();
    }
    // Unregistered on purpose, to show that the choice works with no tutorial at all. TearDown
    // does it again, which changes nothing.
    setAlertTutorial(nullptr);
    EXPECT_EQ(DAlert_Novice::choosePlacement(), DAlert::kMiddle) << "no tutorial: the middle";
}

// Ten design units are five box points. At "9 left" the tap is 4.5 points outside the left edge
// and counts; at "11 left" it is 5.5 points outside and does not.
TEST_F(DAlertGLTest, ATapCountsOnTheButtonAndWithinTenUnitsAroundIt) {
    struct Case {
        const char* name;
        float fx, fy; // a point of the button, in fractions of its size...
        float dx, dy; // ...moved by these design units (half as many box points)
        bool hits;
    } cases[] = {
        {"centre", 0.5f, 0.5f, 0, 0, true},   {"9 left", 0, 0.5f, -9, 0, true},
        {"9 below", 0.5f, 0, 0, -9, true},    {"9 right", 1, 0.5f, 9, 0, true},
        {"9 above", 0.5f, 1, 0, 9, true},     {"11 left", 0, 0.5f, -11, 0, false},
        {"11 below", 0.5f, 0, 0, -11, false}, {"11 right", 1, 0.5f, 11, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.calls.clear();
        DAlert* box = settled(false);
        CCButton* ok = box->getOkButton();
        const CCSize size = ok->getContentSize();
        // The button's lower left corner. The x is corrected by the anchor, while y is used as it
        // is, which holds as long as the buttons are anchored at their bottom edge.
        CCPoint corner(ok->getPosition().x - size.width * ok->getAnchorPoint().x, ok->getPosition().y);
        CCPoint p(corner.x + size.width * c.fx + c.dx / 2, corner.y + size.height * c.fy + c.dy / 2);
        tap(onScreen(box, p));
        EXPECT_EQ(listener.calls.size(), c.hits ? 1u : 0u);
        advance(0.3);
        // A hit closes the box and a miss leaves it up, so it is removed by hand before the next
        // case; otherwise it would claim the next case's touches.
        EXPECT_EQ(onScene(box), !c.hits);
        if (onScene(box))
            box->removeFromParent();
    }
}

TEST_F(DAlertGLTest, ATapBetweenOkAndCancelIsNeither) {
    // The battle's exit confirmation: OK leaves the battle, so a tap in the
    // 30 design units between the buttons must not count for it.
    const std::vector<std::string> ok = {"call"}, cancel = {"call", "tutorial told of cancel"}, none;
    // The gap is 15 box points wide, and each button answers up to 5 points outside its edge. So 4
    // is still OK, 11 is 4 short of Cancel and belongs to it, and 7.5 lies in the 5 points that
    // neither takes.
    struct Case {
        const char* name;
        float fromOk; // box points right of OK's right edge
        std::vector<std::string> heard;
    } cases[] = {
        {"4 past OK", 4, ok},
        {"the middle of the gap", 7.5f, none},
        {"4 before Cancel", 11, cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DAlert* box = settled(true);
        listener.calls.clear();
        CCButton* okButton = box->getOkButton();
        // Position plus width is the right edge only because the button is anchored at its left.
        // The assertion after it checks the gap that the numbers in the table are based on.
        const float okRight = okButton->getPosition().x + okButton->getContentSize().width;
        ASSERT_FLOAT_EQ(box->getCancelButton()->getPosition().x - okRight, 15) << "30 design units apart";
        tap(onScreen(box, CCPoint(okRight + c.fromOk,
                                  okButton->getPosition().y + okButton->getContentSize().height / 2)));
        EXPECT_EQ(listener.calls, c.heard);
        advance(0.3);
        EXPECT_EQ(onScene(box), c.heard.empty());
        if (onScene(box))
            box->removeFromParent();
    }
    // The middle of the screen, where the box in the middle has that gap.
    listener.calls.clear();
    DAlert* box = settled(true);
    tap(CCPoint(160, 180));
    advance(0.3);
    EXPECT_EQ(listener.calls, none);
    EXPECT_TRUE(onScene(box));
    box->removeFromParent();
}

TEST_F(DAlertGLTest, TapsWhileItPopsAreIgnoredSoAQuickDoubleOkRunsItsCallBackOnce) {
    DAlert* box = DAlert::show("t", "m", call(), nullptr, false, DAlert::kMiddle);
    kept.push_back(box);
    box->retain();
    advance(0.05);
    // The centre is worked out from the box's scale at this moment, so the tap does land on the
    // button and is refused only because the box is popping.
    tap(centreOf(box->getOkButton()));
    EXPECT_TRUE(listener.calls.empty()) << "ignored during the pop-in";
    advance(0.3);
    // Taken again, as the button has moved on the screen since the pop-in ended.
    CCPoint ok = centreOf(box->getOkButton());
    tap(ok);
    advance(1.0 / 30);
    tap(ok);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"call"});
    // One sound for three taps: neither the early one nor the repeated one played anything.
    EXPECT_EQ(sound.effects, std::vector<std::string>{"4.mp3"});
    advance(0.3);
    EXPECT_FALSE(onScene(box));
}

TEST_F(DAlertGLTest, CancelRunsItsCallBackPopsOutAndThenReportsToTheTutorial) {
    DAlert* box = settled(true);
    tap(centreOf(box->getCancelButton()));
    // Both entries are there before any time passes. The tutorial is told after the call-back, but
    // it does not wait for the box to finish popping out.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"call", "tutorial told of cancel"}));
    EXPECT_EQ(sound.effects, std::vector<std::string>{"5.mp3"});
    EXPECT_GT(box->numberOfRunningActions(), 0u) << "popping out";
    advance(0.3);
    // The box has left the scene by now, and it can still be read because settled() kept a
    // reference to it.
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_FLOAT_EQ(box->getScale(), 0.f);
}

TEST_F(DAlertGLTest, TheTutorialBoxMovesTheTutorialOnThenRunsItsCallBack) {
    tutorial.mainStep = 1;
    tutorial.singleStep = 4;
    DAlert_Novice* box = DAlert_Novice::create("向右拖动宝石");
    // Set after create() has put the box up, which is early enough because it cannot be pressed
    // until it has popped in.
    box->setCallback(&listener, callfuncN_selector(Listener::onNode));
    advance(0.3);
    tap(centreOf(box->getOkButton()));
    // The step moves on first, so the call-back already sees the new one, here 5 instead of 4. It
    // is called with the box as its sender.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"next step", "node"}));
    EXPECT_EQ(listener.senders, std::vector<CCObject*>{box});
    EXPECT_EQ(tutorial.singleStep, 5);
}

// The tutorial's box for a battle that is still fading in (a slow first
// frame lets the box's timer end with the fade) comes up on the battle, not
// on the fade that leaves.
TEST_F(DAlertGLTest, ATutorialBoxOpenedDuringAFadeShowsOnTheSceneFadedTo) {
    CCScene* next = CCScene::node();
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, next, ccc3(0, 0, 0));
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    // Half way through a one second fade the running scene is still the transition, which is what
    // the box must not attach itself to.
    advance(0.5);
    ASSERT_EQ(director->getRunningScene(), fade);

    tutorial.mainStep = 0;
    tutorial.singleStep = 2;
    DAlert_Novice* box = DAlert_Novice::create("欢迎");
    kept.push_back(box);
    box->retain();
    // Long enough for the fade to end at 1.0 and for the box to appear and pop in. The running
    // scene is asserted first, so a wrong parent cannot be blamed on a fade that is still going.
    advance(1.0);
    ASSERT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(box->getParent(), next);
    tap(centreOf(box->getOkButton()));
    // No call-back was set on this box, so the tutorial's step is all that is heard.
    EXPECT_EQ(listener.calls, std::vector<std::string>{"next step"});
}

TEST_F(DAlertGLTest, TheBoxClaimsEveryTouch) {
    auto* face = CCSprite::spriteWithFile(getResourcePath("btn_300X84_green.png").c_str());
    CCMenuItemSprite* item =
        CCMenuItemSprite::itemFromNormalSprite(face, nullptr, &listener, menu_selector(Listener::onFirst));
    // Relative to the menu's centre, so the item is at (160, 40) on screen, under the first tap.
    // The second tap is near a corner, away from both the box and the item.
    item->setPosition(CCPoint(0, -200));
    scene->addChild(CCMenu::menuWithItem(item));
    settled(true);
    tap(CCPoint(160, 40));
    tap(CCPoint(5, 470));
    // The log is shared by the menu item, both of the box's call-backs and the tutorial, so an
    // empty one means that none of them heard the taps.
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(DAlertGLTest, GoldenFramesAtEachPlacement) {
    const char* names[] = {"popups/dalert_middle_two_buttons", "popups/dalert_low_one_button",
                           "popups/dalert_high_two_buttons"};
    // The placement is also the index into the names, so the order above must follow 0 middle, 1
    // low, 2 high. Placement 1 is drawn with OK alone and the other two with Cancel as well.
    for (int placement = 0; placement < 3; ++placement) {
        DAlert* box = DAlert::show("战斗提示", "你的队伍已经全部阵亡，是否使用宝石复活？", nullptr, nullptr,
                                   placement != 1, placement);
        advance(0.3);
        EXPECT_TRUE(golden::matches(drawFrame(), names[placement]));
        box->removeFromParent();
    }
}

} // namespace
