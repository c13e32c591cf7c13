// The page base: layout, scrolling by finger on a manual clock, taps, and
// showing and hiding with their hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/pages/NavigatorOverlayView.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/Indicator.h"
#include "engine/actions/CCAction.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/common/pages/PagesFixture.h"
#include "tests/common/pages/TestPage.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"

namespace {

using pagetest::RowLayout;
using pagetest::TestPage;

// Checks how a page lays out its rows, scrolls under a finger, passes taps to rows and slides in
// and out, by driving it with simulated touches and a clock the tests step by hand. Layout tests
// build a page with no group; the touch tests use showPage, which pushes a page on the shared
// group, starts its slide and runs until it rests. After that a test sends touches, advances the
// time and reads the panel's height, the click count or the page's log of hooks. Tests that loop
// over touch cases pop each page before the next, because touches go to the top page of the
// current group.
class NavigatorViewGLTest : public pagetest::PagesGLTest {
protected:
    // Drops the reference taken in ensureGroup before the base takes the rest apart. Tests that
    // build pages without a group leave the pointer null, which the macro skips.
    void TearDown() override {
        CC_SAFE_RELEASE(group);
        PagesGLTest::TearDown();
    }
    // A page with these rows, on a group of its own made current, shown and settled.
    TestPage* showPage(const std::vector<RowLayout>& rows) {
        // Making the page calls ensureGroup first, so the overload below finds a group to push on.
        return showPage(TestPage::make(ensureGroup(), rows));
    }
    // Needs the group to exist already, so callers build their page with ensureGroup() or after an
    // earlier showPage. Half a second outlasts the slide, and clearing the log afterwards leaves a
    // test with just the hooks that its own steps cause.
    TestPage* showPage(TestPage* page) {
        group->pushView(page);
        page->showAnimated(nullptr, NavigatorView::kSlideDuration);
        run(0.5);
        page->log.clear();
        return page;
    }
    // Creates the group on first use and makes it current, since a page outside the current group
    // gets no touches. The extra reference keeps it alive until TearDown.
    NavigatorViewGroup* ensureGroup() {
        if (!group) {
            group = NavigatorViewGroup::create(container);
            group->retain();
            Navigator::shared()->setCurrentGroup(group);
        }
        return group;
    }
    // How far the page is scrolled: 0 at the top, growing as the content moves up, and below 0
    // when it is pulled down past the top.
    float panelY(NavigatorView* page) { return page->getPanel()->getPositionInPixels().y; }

    NavigatorViewGroup* group = nullptr;
};

// Six rows of 150 that overflow the viewport by 493.
const std::vector<RowLayout> kTallPage(6, RowLayout{150});

TEST_F(NavigatorViewGLTest, LayoutStacksRowsAndSizesTheScrollRange) {
    // A row is given as height, gap above it and vertical anchor, and ys holds the anchor's
    // position. Layout starts at 737: the first row's top is 737 - 20 = 717, its bottom 617. The
    // second row's top is 617 - 10 = 607, and with anchor 0.5 it sits at 607 - 25 = 582. The third
    // starts at 557 - 20 = 537 and, anchored at its foot, sits at 457.
    struct Case {
        const char* name;
        std::vector<RowLayout> rows;
        std::vector<float> ys;
        int reserve;
        int maximum;
        float knob;
    };
    // The reserve is the lowest row's bottom minus 210, and a negative one becomes the scroll
    // maximum. Six rows with the default gap of 20 take 1020, so 737 - 1020 - 210 = -493. The knob
    // shrinks from 537 by viewport over content, 657 / 1150. In the half-unit case 717 - 16.75 =
    // 700.25 is stored as 700.
    const Case cases[] = {
        {"rows that fit", {{100, 20, 1}, {50, 10, 0.5f}, {80, 20, 0}}, {717, 582, 457}, 247, 0, 537},
        {"rows that overflow", kTallPage, {717, 547, 377, 207, 37, -133}, -493, 493, 537.f * 657 / 1150},
        {"half units are cut", {{33.5f, 20, 0.5f}, {10, 0, 1}}, {700, 683}, 673 - 210, 0, 537},
        {"no rows", {}, {}, 737 - 210, 0, 537},
    };
    for (const Case& c : cases) {
        TestPage* page = TestPage::make(nullptr, c.rows);
        page->layoutItems();
        for (size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_EQ(page->rowAt(int(i))->getPositionInPixels().y, c.ys[i]) << c.name << " row " << i;
        EXPECT_EQ(page->getReserve(), c.reserve) << c.name;
        EXPECT_EQ(page->getScrollMaximum(), c.maximum) << c.name;
        EXPECT_EQ(page->getScrollMinimum(), 0) << c.name;
        EXPECT_EQ(page->getPanel()->getContentSizeInPixels().height, 657 + c.maximum) << c.name;
        EXPECT_FLOAT_EQ(page->getScrollBar()->getKnobLength(), c.knob) << c.name;
        EXPECT_EQ(page->getScrollBar()->getIsVisible(), c.maximum > 0) << c.name;
    }
}

TEST_F(NavigatorViewGLTest, RemovingRowsClampsTheIndexAndIgnoresNothingToRemove) {
    TestPage* page = TestPage::make(nullptr, {{100}, {110}, {120}});
    NavigatorItem* last = page->rowAt(2);
    // An index past the end is clamped to the last row, here the one of 120. The two left take 100
    // + 110 plus two gaps of 20, which is the 250 in the reserve below.
    page->removeItemAt(7);
    EXPECT_EQ(page->itemCount(), 2);
    EXPECT_EQ(last->getParent(), nullptr);
    EXPECT_EQ(page->getReserve(), 737 - 250 - 210);
    page->removeItem(nullptr);
    page->removeItemAt(-4); // the first
    EXPECT_EQ(page->itemCount(), 1);
    EXPECT_EQ(page->rowAt(0)->getContentSizeInPixels().height, 110);
    page->removeAllItems();
    // With no rows left there is nothing to clamp to, so both calls must leave the page empty
    // instead of reaching for a first row.
    page->removeItemAt(0);
    page->removeItemsAfterFirst();
    EXPECT_EQ(page->itemCount(), 0);

    TestPage* four = TestPage::make(nullptr, {{10}, {20}, {30}, {40}});
    four->removeItemsAfterFirst();
    EXPECT_EQ(four->itemCount(), 1);
    EXPECT_EQ(four->rowAt(0)->getContentSizeInPixels().height, 10);
}

TEST_F(NavigatorViewGLTest, ARowAddedToAShownPageShowsAtOnceAndOneAddedBeforeWaitsForTheShow) {
    TestPage* shown = showPage({{100}});
    NavigatorItem* late = shown->row({80});
    shown->addItem(late);
    EXPECT_EQ(late->getPositionInPixels().y, 737 - 120 - 20); // laid out at once
    frame(); // an instant slide starts on one frame and ends on the next
    frame();
    EXPECT_EQ(late->getOpacity(), 255);
    EXPECT_EQ(late->getPositionInPixels().x, 320);

    // The first showPage has already created the group, so it can be used directly here.
    TestPage* waiting = TestPage::make(group, {{100}});
    NavigatorItem* early = waiting->row({80});
    waiting->insertItem(early, 0); // before the first
    EXPECT_EQ(waiting->getItems()->getObjectAtIndex(0), early);
    group->pushView(waiting); // on the stack, not shown yet
    run(0.3);
    // Being on the stack is not enough: the row stays transparent until showAnimated runs, however
    // much time passes.
    EXPECT_EQ(early->getOpacity(), 0);
    waiting->showAnimated(nullptr, 0.12f);
    run(0.5);
    EXPECT_EQ(early->getOpacity(), 255);
    // Inserted at index 0, the row takes the first place, 737 - 20, and pushes the older one down.
    EXPECT_EQ(early->getPositionInPixels().y, 717);
}

// While the finger is down the panel follows it one to one; with bounces off it is held inside 0
// to the scroll maximum. After release a panel outside that range returns to the nearer end, so
// 600 on the tall page settles at 493 and -120 on the short one at 0.
TEST_F(NavigatorViewGLTest, ADragMovesThePanelAndBouncesBackFromPastEitherEnd) {
    struct Case {
        const char* name;
        std::vector<RowLayout> rows;
        bool bounces;
        float fingerDy; // design units, up is positive
        float duringDrag;
        float afterRelease;
    };
    const Case cases[] = {
        {"fitting page pulled up, bounces", {{100}}, true, 120, 120, 0},
        {"fitting page pulled down, bounces", {{100}}, true, -120, -120, 0},
        {"fitting page pulled up, no bounces", {{100}}, false, 120, 0, 0},
        {"tall page past its end, bounces", kTallPage, true, 600, 600, 493},
        {"tall page past its end, no bounces", kTallPage, false, 600, 493, 493},
        {"tall page inside its range", kTallPage, true, 200, 200, 200},
    };
    for (const Case& c : cases) {
        TestPage* page = showPage(c.rows);
        page->setBounces(c.bounces);
        down(320, 300);
        // Going there in two moves checks that the offsets add up over a drag rather than counting
        // the last step alone.
        move(320, 300 + c.fingerDy / 2);
        move(320, 300 + c.fingerDy);
        EXPECT_EQ(panelY(page), c.duringDrag) << c.name;
        cpu.advance(0.5); // long after the last fast move: no fling
        up(320, 300 + c.fingerDy);
        run(0.3);
        // The easing can be seen only where the drag ended outside the range. In the other cases
        // the panel already lies at its resting place, and an inequality would fail.
        if (c.bounces && c.duringDrag != c.afterRelease) {
            EXPECT_NE(panelY(page), c.afterRelease) << c.name << ": eases, not jumps";
        }
        run(0.5);
        EXPECT_EQ(panelY(page), c.afterRelease) << c.name;
        // On the tall page the finger came down on the third row, which spans 227 to 377, so a
        // drag counted as a tap would show up here.
        EXPECT_EQ(page->rowClicks, 0) << c.name;
        // Takes the page off the stack so that the next case's page is not stacked on this one.
        group->popView();
    }
}

// The drag alone moves the panel by 260, so anything beyond 493 comes from the fling. It may
// overshoot the end by at most 20 before it eases back, and the highest point is recorded frame by
// frame because the final position would not show it.
TEST_F(NavigatorViewGLTest, AFlingCarriesOnWithinTheBounceMarginAndEasesBack) {
    TestPage* page = showPage(kTallPage);
    down(320, 200);
    cpu.advance(0.005);
    move(320, 400); // a fast move
    move(320, 460);
    up(320, 460);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        highest = std::max(highest, panelY(page));
    }
    EXPECT_GT(highest, 493);
    EXPECT_LE(highest, 493 + 20);
    EXPECT_EQ(panelY(page), 493);
}

// Touches are in design units, two to a point. Dragging 50 units is 25 points, and over 0.1 s the
// fling adds 25 more to the panel's 50, ending at 75.
TEST_F(NavigatorViewGLTest, AFlingWithinTheRangeTravelsByItsSpeed) {
    TestPage* page = showPage(kTallPage);
    down(320, 200);
    cpu.advance(0.1); // 100000 µs: the fling travels as far as the drag, in points
    move(320, 250);
    up(320, 250);
    EXPECT_EQ(panelY(page), 50);
    run(1);
    EXPECT_EQ(panelY(page), 50 + 25);
}

TEST_F(NavigatorViewGLTest, SlowOrLateDragsStopWhereTheFingerLeftThePanel) {
    TestPage* page = showPage(kTallPage);
    // Under 2 points of vertical travel: no fling, however fast.
    down(320, 300);
    // The 3 units upwards are 1.5 points, below the limit of 2. The 160 units sideways do not
    // count towards it, so the panel keeps the 3 it was dragged and goes no further.
    move(480, 303);
    up(480, 303);
    run(1);
    EXPECT_EQ(panelY(page), 3);
    // A fast move, then the finger rests 20 ms before it lifts.
    down(320, 200);
    move(320, 400);
    cpu.advance(0.02);
    up(320, 400);
    run(1);
    // The 3 left from the first drag plus the 200 of this one, with no fling added after the
    // pause.
    EXPECT_EQ(panelY(page), 203);
}

// A row reacts when the finger lifts, provided the touch did not turn into a drag. Once the limit
// is passed the touch stays a drag, even if the finger returns to where it started: 30 units are
// 15 points, over the limit of 10.
TEST_F(NavigatorViewGLTest, ATapReachesTheRowUnderTheFingerButNeverAfterADrag) {
    TestPage* page = showPage({{100}, {100}});
    tap(320, 680); // the first row spans 617..717
    EXPECT_EQ(page->rowClicks, 1);
    EXPECT_EQ(sound.take(), std::vector<std::string>{"4.mp3"});
    tap(320, 300); // below every row
    EXPECT_EQ(page->rowClicks, 1);

    down(320, 680);
    move(320, 680 + 30); // beyond the 10-point limit ...
    move(320, 680);      // ... and back
    up(320, 680);
    EXPECT_EQ(page->rowClicks, 1);
    EXPECT_TRUE(sound.take().empty());

    // With scrolling off the panel must stay at 0 while the finger moves, and the touch still ends
    // as a tap on the row.
    page->setScrollEnabled(false); // taps only: the finger may wander
    down(320, 680);
    move(320, 690);
    up(320, 690);
    EXPECT_EQ(page->rowClicks, 2);
    EXPECT_EQ(panelY(page), 0);
}

// Covers both directions: one tap while the page slides out, and one after the show has replaced
// that slide. The final tap proves that the row takes touches again once the slide is over.
TEST_F(NavigatorViewGLTest, RowsIgnoreTapsWhileSliding) {
    TestPage* page = showPage({{100}});
    page->hideAnimated(nullptr, 0.12f);
    frame();
    tap(320, 680);
    page->showAnimated(nullptr, 0.12f);
    frame();
    tap(320, 680);
    EXPECT_EQ(page->rowClicks, 0);
    run(0.5);
    tap(320, 680);
    EXPECT_EQ(page->rowClicks, 1);
}

// showPage does not hide the page beneath, so both rows lie at the same place on screen and the
// stack's order alone decides which is clicked.
TEST_F(NavigatorViewGLTest, OnlyTheTopPageOfTheCurrentGroupTakesTouchesInTheBand) {
    TestPage* below = showPage({{100}});
    TestPage* top = showPage({{100}});
    tap(320, 680);
    EXPECT_EQ(below->rowClicks, 0);
    EXPECT_EQ(top->rowClicks, 1);
    tap(320, 840); // above the band: the title's place
    tap(320, 160); // below it: the tab bar's
    EXPECT_EQ(top->rowClicks, 1);

    // The page is still visible and on top of its own group, yet it gets no taps while another
    // group is current.
    NavigatorViewGroup* other = NavigatorViewGroup::create(container);
    Navigator::shared()->setCurrentGroup(other);
    tap(320, 680);
    EXPECT_EQ(top->rowClicks, 1);
    // Makes the fixture's group current again before the test ends and TearDown releases it.
    Navigator::shared()->setCurrentGroup(group);
}

TEST_F(NavigatorViewGLTest, ShowSlidesEachRowByItsOrderAndCallsTheHooksInTurn) {
    TestPage* page = TestPage::make(nullptr, {{60}, {60}, {60}, {60}});
    NavigatorItem* odd = page->rowAt(2);
    // Must be set before the show, which picks the slide times.
    odd->setType(2); // not a normal row: keeps the plain time
    container->addChild(page);
    page->showAnimated(page->marker(), 0.12f);
    // A normal row's extra time is the root of 0.002 times the number of normal rows before it.
    // The third row is not normal and is not counted, so the fourth has two before it and gets the
    // root of 0.004, about 0.183 s in all.
    const float expected[] = {0.12f, 0.12f + std::sqrt(0.002f), 0.12f, 0.12f + std::sqrt(0.004f)};
    for (int i = 0; i < 4; ++i) {
        auto* slide =
            static_cast<CCFiniteTimeAction*>(page->rowAt(i)->getActionByTag(kNavigatorItemSlideTag));
        ASSERT_NE(slide, nullptr);
        EXPECT_FLOAT_EQ(slide->getDuration(), expected[i]) << i;
    }
    EXPECT_EQ(page->log, std::vector<std::string>{"willAppear"});
    run(0.2);
    // The slides are over by now, but didAppear waits for the whole appearance, which ends between
    // 0.2 and 0.3 s.
    EXPECT_EQ(page->log.size(), 1u);
    run(0.1);
    EXPECT_EQ(page->log, (std::vector<std::string>{"willAppear", "didAppear", "callback"}));

    page->log.clear();
    page->hideAnimated(page->marker(), 0.12f);
    // Leaving subtracts the same roots, so later normal rows leave faster: about 0.075 s for the
    // second and 0.057 s for the fourth. The row that is not normal takes 0.06 s.
    const float leaving[] = {0.12f, 0.12f - std::sqrt(0.002f), 0.12f * 2 / 4, 0.12f - std::sqrt(0.004f)};
    for (int i = 0; i < 4; ++i) {
        auto* slide =
            static_cast<CCFiniteTimeAction*>(page->rowAt(i)->getActionByTag(kNavigatorItemSlideTag));
        ASSERT_NE(slide, nullptr);
        EXPECT_FLOAT_EQ(slide->getDuration(), leaving[i]) << i;
    }
    EXPECT_EQ(page->log, std::vector<std::string>{"willDisappear"});
    EXPECT_TRUE(page->getIsVisible());
    run(0.2);
    // The callback comes before didDisappear here, while on showing it comes after didAppear. Code
    // that relies on either order would break if the two were made alike.
    EXPECT_EQ(page->log, (std::vector<std::string>{"willDisappear", "callback", "didDisappear"}));
    EXPECT_FALSE(page->getIsVisible());
}

// Without animation no frame is needed: the hooks and the callback run inside the call, with the
// callback ahead of didAppear. The flag outlives the show and is used up by the hide, so a later
// skip has to set it again. Such a hide reports no didDisappear and leaves the page visible.
TEST_F(NavigatorViewGLTest, SkippingTheAnimationCallsBackAtOnceAndHideClearsTheFlag) {
    TestPage* page = TestPage::make(nullptr, {{60}});
    container->addChild(page);
    page->setSkipAnimation(true);
    page->showAnimated(page->marker(), 0.12f);
    EXPECT_EQ(page->log, (std::vector<std::string>{"willAppear", "callback", "didAppear"}));
    EXPECT_FALSE(page->rowAt(0)->getActionByTag(kNavigatorItemSlideTag));
    page->log.clear();
    page->hideAnimated(page->marker(), 0.12f);
    EXPECT_EQ(page->log, (std::vector<std::string>{"willDisappear", "callback"}));
    EXPECT_TRUE(page->getIsVisible());
    EXPECT_FALSE(page->isSkippingAnimation());
}

TEST_F(NavigatorViewGLTest, HidingClosesTheOverlaysAndAppearingScrollsBackToTheTop) {
    TestPage* page = showPage(kTallPage);
    page->scrollBy(300);
    EXPECT_EQ(panelY(page), 300);
    NavigatorOverlayView* overlay = NavigatorOverlayView::create(page);
    // The page drops the overlay while hiding; this reference keeps the object valid for the
    // parent check afterwards.
    overlay->retain();
    overlay->show();
    run(0.3);
    page->hideAnimated(nullptr, 0.12f);
    run(0.3);
    EXPECT_EQ(overlay->getParent(), nullptr);
    overlay->release();
    page->showAnimated(nullptr, 0.12f);
    // The panel is back at the top without a frame in between, so the reset belongs to the start
    // of the show and not to its end.
    EXPECT_EQ(panelY(page), 0);
}

TEST_F(NavigatorViewGLTest, ScrollByStaysInsideTheReserveAndTheBarFollows) {
    TestPage* page = showPage(kTallPage);
    page->scrollBy(-50);
    EXPECT_EQ(panelY(page), 0);
    page->scrollBy(10000);
    EXPECT_EQ(panelY(page), 493);
    // The ratio runs against the panel: 1 when it rests at 0, falling to 0 at the maximum of 493.
    EXPECT_FLOAT_EQ(page->getScrollBar()->getRatio(), 0); // ratio 1 puts the knob at the bottom
    page->scrollBy(-493);
    EXPECT_EQ(panelY(page), 0);
    EXPECT_FLOAT_EQ(page->getScrollBar()->getRatio(), 1);

    TestPage* shortPage = showPage({{100}});
    // Set by hand, because scrollBy would hold the panel at 0. With a scroll maximum of 0 there is
    // no range to take a ratio of, so the result is 0 wherever the panel lies.
    shortPage->getPanel()->setPositionInPixels(CCPoint(0, 30));
    EXPECT_FLOAT_EQ(shortPage->getPanel()->scrollRatio(), 0); // not taller than the viewport
}

TEST_F(NavigatorViewGLTest, AboveTheRootTheTitleGoesBackAndASecondTitleOnlyChangesTheText) {
    TestPage* rootPage = TestPage::make(ensureGroup(), {{100}});
    // Whether the title goes back is settled by what the group holds when the title is built. Here
    // the group is still empty, so the title gets no callback; the deeper page below builds its
    // title with the root already on the stack.
    rootPage->setTitle("首页"); // built before its group holds a page
    showPage(rootPage);
    EXPECT_EQ(rootPage->getTitleItem()->getCallback(), nullptr);
    auto* label = static_cast<CCLabelTTF*>(rootPage->getTitleItem()->getChildByTag(kTitleLabelTag));
    EXPECT_TRUE(ccc3BEqual(label->getColor(), ccc3(0, 228, 255)));
    EXPECT_EQ(rootPage->getTitleItem()->getPositionInPixels().y, 827);

    TestPage* deeper = TestPage::make(group, {{100}});
    deeper->setTitle("任务");
    NavigatorItem* title = deeper->getTitleItem();
    deeper->setTitle("任务列表");
    // The same item must survive, since only its label's text is replaced. A second item would
    // leave two titles on the page.
    EXPECT_EQ(deeper->getTitleItem(), title);
    EXPECT_STREQ(static_cast<CCLabelTTF*>(title->getChildByTag(kTitleLabelTag))->getString(), "任务列表");
    deeper->push();
    run(0.5);
    tap(60, 790); // the back button
    EXPECT_EQ(sound.take(), std::vector<std::string>{"5.mp3"});
    run(0.5);
    // Checked after the slide out, when the page has left the stack and the root shows again.
    EXPECT_EQ(group->viewCount(), 1);
    EXPECT_TRUE(rootPage->getIsVisible());
}

// Rows scrolled up end at the title bar's lower edge: nothing of them shows in
// the title's band or above the page (where the header's edge stands over the
// menus), and a floor still cuts them below. Rows are a red block drawn from
// 1000 units above the page's foot down, the panel scrolled up by 200.
TEST_F(NavigatorViewGLTest, RowsScrolledUpAreCutAtTheTitlesLowerEdge) {
    const struct {
        const char* name;
        bool title;
        float floor;
        int lowest;  // the lowest design y (from the foot) showing red
        int highest; // the highest
    } cases[] = {
        {"without a title the rows reach the screen's top", false, 0, 0, 959},
        {"a title cuts them at its lower edge", true, 0, 0, 736},
        {"with a floor too, they show between both", true, 300, 300, 736},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage* page = TestPage::make(ensureGroup(), {{1000, 0}});
        if (c.title)
            page->setTitle("标题");
        page->getPanel()->setFloor(c.floor);
        CCLayerColor* block = CCLayerColor::layerWithColorWidthHeight(ccc4(255, 0, 0, 255), 560, 1000);
        page->rowAt(0)->addChild(block);
        showPage(page);
        // Placed directly rather than by a drag, so the frame is read at a known offset with
        // nothing still moving.
        page->getPanel()->setPositionInPixels(CCPoint(0, 200));
        const CCFramePixels frame = readFrame();
        // Design y counts from the foot, while the frame's rows count from the top of 960, hence
        // 959 - y.
        auto red = [&](int y) { return frame.pixelAt(320, 959 - y) == 0xFF0000FFu; };
        EXPECT_TRUE(red(c.lowest) && red(c.highest)) << "between " << c.lowest << " and " << c.highest;
        // The unit just outside must not be red, which pins the cut exactly: with a floor of 300,
        // row 300 is red and 299 is not. At y 0 and 959 there is no neighbour inside the frame to
        // look at.
        if (c.lowest > 0) {
            EXPECT_FALSE(red(c.lowest - 1));
        }
        if (c.highest < 959) {
            EXPECT_FALSE(red(c.highest + 1));
        }
        group->popView();
    }
}

} // namespace

// A page popped takes the sheet only it showed along: the frames the frame
// cache kept of it no longer hold its texture once the page is gone, and a
// sheet the page beneath shows stays.
TEST_F(NavigatorViewGLTest, APagePoppedTakesTheSheetOnlyItShowedAlong) {
    // Writes a picture and a matching sheet with one frame of 200 by 200. File and frame names
    // both derive from the given name, so the two sheets share neither texture nor frame.
    auto writeSheet = [&](const std::string& name) {
        sheetfiles::Picture(256, 256, {40, 80, 120, 255}).writePNG(folders.bundle(name + ".png"));
        testfiles::writeFile(
            folders.bundle(name + ".plist"),
            sheetfiles::sheet(
                {{name + "_a.png", sheetfiles::dict({{"frame", sheetfiles::str("{{0,0},{200,200}}")},
                                                     {"offset", sheetfiles::str("{0,0}")},
                                                     {"sourceSize", sheetfiles::str("{200,200}")}})}},
                1));
    };
    writeSheet("beneath");
    writeSheet("popped");
    TestPage* root = showPage({{100}});
    TestPage* deeper = showPage({{100}});
    for (auto [page, name] : {std::pair{root, "beneath"}, std::pair{deeper, "popped"}}) {
        CCSpriteFrame* frame = getSpriteFrameWithPlist((std::string(name) + "_a.png").c_str(),
                                                       (std::string(name) + ".plist").c_str());
        ASSERT_NE(frame, nullptr) << name;
        // The sprite on the page is what keeps the sheet in use, and it goes when the page goes.
        page->addChild(CCSprite::spriteWithSpriteFrame(frame));
    }
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    const std::string popped = folders.bundle("popped.png"), beneath = folders.bundle("beneath.png");
    // Confirms that the texture was cached under this path. Without it the null check after the
    // pop would also pass for a sheet that was never loaded.
    ASSERT_NE(textures->textureForKey(popped.c_str()), nullptr);

    group->popViewAnimated(deeper);
    // The page leaves the stack when its slide out ends, so the texture can be checked only after
    // that time.
    run(0.5);
    EXPECT_EQ(group->topView(), root);
    EXPECT_EQ(textures->textureForKey(popped.c_str()), nullptr);
    EXPECT_NE(textures->textureForKey(beneath.c_str()), nullptr);
}
