// The vertical scroll layer: appending, ratios, drag, fling and snap-back on
// injected touches, with the fling's clock in the test's hand.
#include "common/widgets/panels/VScrollLayer.h"

#include <GLES/gl.h>

#include <vector>

#include "common/widgets/TrimSprite.h"
#include "common/widgets/panels/HLTextField.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/widgets/WidgetTestKit.h"

namespace {

using widgettest::WidgetGLTest;

// Keeps every ratio in the order reported, so back() is the latest one.
class RatioRecorder : public Ui::VScrollLayerDelegate {
public:
    void innerPanelDidScroll(double ratio) override { ratios.push_back(ratio); }
    std::vector<double> ratios;
};

// An empty node, 100 pixels wide, that draws nothing: the layer's layout depends on its height.
CCNode* blockOfHeight(float height) {
    CCNode* node = CCNode::node();
    node->setContentSizeInPixels(CCSize(100, height));
    return node;
}

class ScrollLayerGLTest : public WidgetGLTest {
protected:
    // A 200 x 250 layer at GL (50, 200)-(250, 450), that is view y 30 to 280,
    // holding blocks of the heights given.
    Ui::VScrollLayer* runningLayer(const std::vector<float>& heights) {
        EXPECT_TRUE(startView());
        Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(200, 250));
        layer->setAnchorPoint(CCPoint(0, 0));
        layer->setPosition(CCPoint(50, 200));
        for (float h : heights)
            layer->addItem(blockOfHeight(h));
        // Set after the items are in, so a ratio reported while they are appended does not reach
        // the recorder.
        layer->delegate = &recorder;
        show(layer);
        return layer;
    }
    // 0 with the content at its top. The value grows as the content moves up and getMaxY() is the
    // end of the range.
    float panelY(Ui::VScrollLayer* layer) { return layer->getInnerPanel()->getPositionInPixels().y; }
    // A finger from view y `from` to `to` (x 100), moved in one step after
    // `held` seconds and lifted `pause` seconds later.
    void drag(float from, float to, double held, double pause) {
        // View y grows downwards, so a `from` larger than `to` pushes the content up and raises
        // panelY. The x of 100 lies within the layer's 50 to 250.
        touchDown(100, from);
        // This clock is apart from the one advance() moves: it sets the time between touches
        // without running any frames.
        flingClock.advance(held);
        touchMove(100, to);
        flingClock.advance(pause);
        touchUp(100, to);
    }

    RatioRecorder recorder;
};

TEST_F(ScrollLayerGLTest, ItemsHangFromTheTopEdge) {
    ASSERT_TRUE(startView());
    const struct {
        // Each item takes its height off nextY, which starts at the view's height: 250 - 300 =
        // -50. maxY is the part that does not fit, 300 - 250 = 50, and never less than 0. The
        // panel is at least as high as the view once it holds an item (250 for a single 100), but
        // 0 while it is empty.
        std::vector<float> heights;
        float nextY, total, maxY, panelHeight;
    } cases[] = {{{100, 100, 100}, -50, 300, 50, 300}, {{100}, 150, 100, 0, 250}, {{}, 250, 0, 0, 0}};
    for (const auto& c : cases) {
        Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(200, 250));
        ASSERT_NE(layer, nullptr);
        std::vector<CCNode*> nodes;
        for (float h : c.heights) {
            nodes.push_back(blockOfHeight(h));
            layer->addItem(nodes.back());
        }
        EXPECT_FLOAT_EQ(layer->getNextY(), c.nextY);
        EXPECT_FLOAT_EQ(layer->getTotal(), c.total);
        EXPECT_FLOAT_EQ(layer->getMaxY(), c.maxY);
        EXPECT_FLOAT_EQ(layer->getContentSizeInPixels().height, c.panelHeight);
        EXPECT_FLOAT_EQ(layer->getViewSize().height, 250);
        // Follows the lower edge of each block down from the top of the view: 150, 50 and -50 for
        // three blocks of 100. The x of 100 is the middle of the 200 wide layer.
        float top = 250;
        for (CCNode* node : nodes) {
            top -= node->getContentSizeInPixels().height;
            EXPECT_FLOAT_EQ(node->getPositionInPixels().y, top);
            EXPECT_FLOAT_EQ(node->getPositionInPixels().x, 100);
        }
    }
    Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(200, 250));
    layer->addItem(blockOfHeight(100));
    layer->addItem(blockOfHeight(100));
    // Removing the items must also reset the running offset. The new block then stands at 250 - 80
    // = 170; going on from the two removed ones it would be at -30.
    layer->removeAllItems();
    CCNode* again = blockOfHeight(80);
    layer->addItem(again);
    EXPECT_FLOAT_EQ(again->getPositionInPixels().y, 170) << "back at the top";
}

TEST_F(ScrollLayerGLTest, RatioIsZeroWhenThePanelFitsTheView) {
    ASSERT_TRUE(startView());
    Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(200, 250));
    layer->delegate = &recorder;
    // Moving the panel directly reports a ratio too, without any touch. An empty panel has no
    // range to divide by, so the ratio must come out as 0 although y is 30.
    layer->getInnerPanel()->setPositionInPixels(CCPoint(0, 30));
    ASSERT_FALSE(recorder.ratios.empty());
    EXPECT_EQ(recorder.ratios.back(), 0);
    layer->addItem(blockOfHeight(300));
    layer->addItem(blockOfHeight(200)); // 500 in a view of 250
    // The range is 500 - 250 = 250, so 125 is half of it.
    layer->getInnerPanel()->setPositionInPixels(CCPoint(0, 125));
    EXPECT_DOUBLE_EQ(recorder.ratios.back(), 0.5);
}

TEST_F(ScrollLayerGLTest, DragMovesThePanelAndASlowReleaseLeavesItThere) {
    Ui::VScrollLayer* layer = runningLayer({100, 100, 100});
    // Three blocks of 100 in a view of 250 leave a range of 0 to 50, and 40 / 50 gives the ratio
    // 0.8 expected below.
    drag(200, 160, 0.5, 0.2); // 40 up, then held still
    EXPECT_FLOAT_EQ(panelY(layer), 40);
    EXPECT_DOUBLE_EQ(recorder.ratios.back(), 0.8);
    advance(3);
    EXPECT_FLOAT_EQ(panelY(layer), 40) << "no inertia after a pause";

    // Lifted without a pause, so it is the small distance, not the time held, that keeps this from
    // becoming a fling. From 40 it ends at 41, still inside the range of 50.
    drag(200, 199, 0.05, 0); // a drag of one unit
    advance(3);
    EXPECT_FLOAT_EQ(panelY(layer), 41) << "a tiny drag neither flings nor snaps inside the range";
}

TEST_F(ScrollLayerGLTest, FlingStopsTwentyPastTheRangeThenSnapsBack) {
    Ui::VScrollLayer* layer = runningLayer({100, 100, 100});
    // That is 400 units a second, and the 5 ms before lifting are too short to count as holding
    // still.
    drag(200, 160, 0.1, 0.005); // 40 in 0.1 s, lifted at once
    EXPECT_FLOAT_EQ(panelY(layer), 40);
    advance(1.0);
    EXPECT_GT(panelY(layer), 50) << "the fling carries past the end";
    // The range ends at 50 and the fling may pass it by 20, hence 70, with a little room for
    // rounding.
    EXPECT_LE(panelY(layer), 70.01);
    // Gives the fling time to end and the snap after it time to finish before the position is
    // read.
    advance(1.2);
    advance(1.0);
    EXPECT_NEAR(panelY(layer), 50, 0.01) << "snapped back to the end of the range";
}

TEST_F(ScrollLayerGLTest, ContentShorterThanTheViewSnapsBackToTheTop) {
    // One block of 100 in a view of 250 makes maxY 0, so the top is the sole resting place and 50
    // is already outside the range. The block covers view y 30 to 130, so this drag also begins on
    // the empty part of the layer.
    Ui::VScrollLayer* layer = runningLayer({100});
    // Holding for 0.3 s rules out a fling: the way back is the snap alone.
    drag(200, 150, 0.5, 0.3);
    EXPECT_FLOAT_EQ(panelY(layer), 50);
    advance(1.0);
    EXPECT_NEAR(panelY(layer), 0, 0.01);
}

class ScrollOwner : public CCObject {
public:
    void pressed(CCObject*) { ++presses; }
    int presses = 0;
};

TEST_F(ScrollLayerGLTest, ItemsInsideStillGetTheirTouches) {
    ScrollOwner owner;
    ASSERT_TRUE(startView()); // pictures need the GL context
    Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(200, 250));
    layer->setAnchorPoint(CCPoint(0, 0));
    layer->setPosition(CCPoint(50, 200));
    CCSprite* picture = CCSprite::spriteWithFile(getResourcePath("btn_180X70_blue.png").c_str());
    CCMenuItemSprite* item =
        CCMenuItemSprite::itemFromNormalSprite(picture, nullptr, &owner, menu_selector(ScrollOwner::pressed));
    CCMenu* menu = CCMenu::menuWithItem(item);
    // The layer stacks items by their content size, so the menu is given the size of a block 100
    // high.
    menu->setContentSizeInPixels(CCSize(200, 100));
    layer->addItem(menu);
    show(layer);
    // The item sits at the menu's centre: the panel's centre line, 50 below its top.
    CCPoint centre = item->convertToWorldSpace(
        CCPoint(item->getContentSize().width / 2, item->getContentSize().height / 2));
    // World y grows upwards and tap() takes view y, which grows downwards, so it is subtracted
    // from the view's height of 480. With the panel's top at 450 the centre is at world y 400,
    // view y 80.
    tap(centre.x, 480 - centre.y);
    EXPECT_EQ(owner.presses, 1);
}

} // namespace

namespace {

using widgettest::WidgetGLTest;

// Writes down, when drawn, the scissor box in force and whether it is on.
class ScrollScissorProbe : public CCNode {
public:
    static ScrollScissorProbe* make() {
        auto* probe = new ScrollScissorProbe();
        probe->autorelease();
        return probe;
    }
    // Each drawing overwrites the last, so the members hold the state of the latest frame.
    void draw() override {
        glGetIntegerv(GL_SCISSOR_BOX, box);
        on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    }
    GLint box[4] = {};
    bool on = false;
};

TEST_F(ScrollLayerGLTest, ClippedWidgetsInsideAClippedSpriteKeepItsBox) {
    ASSERT_TRUE(startView());
    TrimSprite* window = TrimSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    ASSERT_NE(window, nullptr);
    // At (20, 20) the window covers 20 to 170 both ways, and every box expected below is cut to
    // that.
    window->setTextureRect(CCRect(0, 0, 150, 150));
    window->setAnchorPoint(CCPoint(0, 0));
    window->setPosition(CCPoint(20, 20));
    Ui::VScrollLayer* layer = Ui::VScrollLayer::create(CCSize(200, 100));
    layer->setAnchorPoint(CCPoint(0, 0));
    layer->setPosition(CCPoint(100, 10)); // sticks out of the window on the right
    HLTextField* field = HLTextField::create(CCRect(0, 120, 300, 20), 10);
    // A field's own anchor is not the corner (another test finds 0.48 for x), so it is set to make
    // the rectangle's origin the lower left corner.
    field->setAnchorPoint(CCPoint(0, 0));
    ScrollScissorProbe* inLayer = ScrollScissorProbe::make();
    ScrollScissorProbe* inField = ScrollScissorProbe::make();
    ScrollScissorProbe* after = ScrollScissorProbe::make();
    layer->addItem(inLayer);
    field->addChild(inField);
    window->addChild(layer, 1);
    window->addChild(field, 2);
    // The z-orders 1, 2 and 3 fix the drawing order: this probe comes after both clipped children
    // and sees what they left behind.
    window->addChild(after, 3);
    show(window);
    // The layer starts at 20 + 100 = 120 and 20 + 10 = 30. Its 200 are cut at the window's edge,
    // 170 - 120 = 50, while its height of 100 fits.
    EXPECT_EQ(std::vector<GLint>(inLayer->box, inLayer->box + 4), (std::vector<GLint>{120, 30, 50, 100}));
    // The field starts at (20, 20 + 120) and its 300 are cut to the window's 150.
    EXPECT_EQ(std::vector<GLint>(inField->box, inField->box + 4), (std::vector<GLint>{20, 140, 150, 20}));
    EXPECT_TRUE(after->on) << "the window's box is back after its clipped children";
    EXPECT_EQ(std::vector<GLint>(after->box, after->box + 4), (std::vector<GLint>{20, 20, 150, 150}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

} // namespace
