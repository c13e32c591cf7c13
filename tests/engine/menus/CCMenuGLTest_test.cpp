// Menus driven by scripted fingers through the view bridge, the touch
// dispatcher and a running scene in the headless context.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/layers/CCLayer.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchHold.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

class Listener : public CCObject {
public:
    void onItem(CCObject* sender) {
        hits.push_back(sender);
        if (then)
            then();
    }
    std::vector<CCObject*> hits;
    std::function<void()> then;
};

// A layer under the menu that takes whole touch sets and counts the began ones.
class Backdrop : public CCLayer {
public:
    static Backdrop* make() {
        auto* layer = new Backdrop();
        layer->init();
        layer->setIsTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override { ++began; }
    int began = 0;
};

class MenuGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(start(320, 480));
        scene = CCScene::node();
        backdrop = Backdrop::make();
        scene->addChild(backdrop);
    }
    void TearDown() override {
        slots().reset();
        HeadlessDirectorTest::TearDown();
    }

    // A 100 x 60 item at offset (x, y) from the window centre.
    CCMenuItemSprite* item(float x, float y, bool enabled = true) {
        CCMenuItemSprite* it = CCMenuItemSprite::itemFromNormalSprite(
            CCLayerColor::layerWithColorWidthHeight(ccc4(0, 200, 0, 255), 100, 60),
            CCLayerColor::layerWithColorWidthHeight(ccc4(200, 200, 0, 255), 100, 60), &listener,
            menu_selector(Listener::onItem));
        it->setPosition(CCPoint(x, y));
        it->setIsEnabled(enabled);
        return it;
    }
    // Adds the menu to the scene and shows the scene.
    void show(CCMenu* menu, CCNode* parent = nullptr) {
        (parent ? parent : scene)->addChild(menu);
        if (parent && parent != scene)
            scene->addChild(parent);
        drawFrame(scene);
    }

    // Fingers at offsets (x up, y up) from the window centre, as the window reports them.
    static CCTouchSlots& slots() { return CCGLViewBridge::sharedOpenGLView()->getTouchSlots(); }
    static std::vector<CCPlatformTouch> at(intptr_t finger, float x, float y) {
        return {{finger, 160.f + x, 240.f - y}};
    }
    void down(float x, float y, intptr_t finger = 1) { slots().touchesBegan(at(finger, x, y)); }
    void move(float x, float y, intptr_t finger = 1) { slots().touchesMoved(at(finger, x, y)); }
    void up(float x, float y, intptr_t finger = 1) { slots().touchesEnded(at(finger, x, y)); }

    Listener listener;
    CCScene* scene = nullptr;
    Backdrop* backdrop = nullptr;
};

TEST_F(MenuGLTest, AnItemFiresOnlyWhenTheFingerLiftsWithinTwentyPointsOfItsStart) {
    struct Step {
        char kind; // 'm' move, 'u' up
        float x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool fires;
    };
    const Case cases[] = {
        {"lifted in place", {{'u', 0, 0}}, true},
        {"lifted 20 points away", {{'m', 10, 0}, {'u', 20, 0}}, true},
        {"lifted 20.5 points away", {{'u', 20.5f, 0}}, false},
        {"lifted 20 points away diagonally", {{'u', -12, 16}}, true},
        {"dragged far and back", {{'m', 30, 0}, {'m', 0, 80}, {'m', 3, 4}, {'u', 3, 4}}, true},
        {"dragged off the item and lifted there", {{'m', 0, 40}, {'u', 0, 15}}, false},
    };
    CCMenuItemSprite* button = item(0, 0);
    CCMenu* menu = CCMenu::menuWithItems(button, nullptr);
    show(menu);

    for (const Case& c : cases) {
        listener.hits.clear();
        down(0, 20); // 10 points below the item's top edge
        EXPECT_TRUE(button->getIsSelected()) << c.name;
        for (const Step& s : c.steps) {
            if (s.kind == 'm')
                move(s.x, 20 + s.y);
            else
                up(s.x, 20 + s.y);
        }
        EXPECT_EQ(listener.hits.size(), c.fires ? 1u : 0u) << c.name;
        EXPECT_FALSE(button->getIsSelected()) << c.name;
        EXPECT_EQ(menu->getState(), kCCMenuStateWaiting) << c.name;
    }
    EXPECT_EQ(backdrop->began, 0); // the menu swallowed every touch it claimed
}

TEST_F(MenuGLTest, MovingOffAnItemUnselectsItAndMovingBackSelectsItAgain) {
    CCMenuItemSprite* button = item(0, 0);
    show(CCMenu::menuWithItems(button, nullptr));
    down(0, 0);
    move(0, 35);
    EXPECT_FALSE(button->getIsSelected());
    EXPECT_TRUE(button->getNormalImage()->getIsVisible());
    move(5, 5);
    EXPECT_TRUE(button->getIsSelected());
    EXPECT_TRUE(button->getSelectedImage()->getIsVisible());
    up(5, 5);
    EXPECT_EQ(listener.hits.size(), 1u);
}

TEST_F(MenuGLTest, TouchesTheMenuCannotUseGoToTheLayersBelow) {
    CCMenuItemSprite* disabled = item(0, 0, false);
    CCMenuItemSprite* hidden = item(0, 100);
    hidden->setIsVisible(false);
    show(CCMenu::menuWithItems(disabled, hidden, nullptr));

    const CCPoint places[] = {{0, 0}, {0, 100}, {120, -150}};
    for (const CCPoint& p : places) {
        down(p.x, p.y);
        up(p.x, p.y);
    }
    EXPECT_EQ(backdrop->began, 3);
    EXPECT_TRUE(listener.hits.empty());
    EXPECT_FALSE(disabled->getIsSelected());
}

TEST_F(MenuGLTest, AMenuInsideAnInvisibleParentClaimsNothing) {
    CCMenuItemSprite* button = item(0, 0);
    CCNode* holder = CCNode::node();
    holder->setIsVisible(false);
    show(CCMenu::menuWithItems(button, nullptr), holder);
    down(0, 0);
    up(0, 0);
    EXPECT_TRUE(listener.hits.empty());
    EXPECT_EQ(backdrop->began, 1);
}

TEST_F(MenuGLTest, OfOverlappingItemsTheFirstAddedTakesTheTouch) {
    CCMenuItemSprite* first = item(0, 0);
    CCMenuItemSprite* second = item(30, 0);
    show(CCMenu::menuWithItems(first, second, nullptr));
    down(20, 0);
    up(20, 0);
    EXPECT_EQ(listener.hits, std::vector<CCObject*>{first});
}

TEST_F(MenuGLTest, AListenerMayTakeTheMenuAwayDuringTheCall) {
    CCMenuItemSprite* button = item(0, 0);
    CCMenu* menu = CCMenu::menuWithItems(button, nullptr);
    show(menu);
    listener.then = [&] { menu->removeFromParentAndCleanup(true); };
    down(0, 0);
    up(0, 0);
    drawFrame(); // the autorelease pool lets the menu go; ASan watches
    EXPECT_EQ(listener.hits.size(), 1u);
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher()->findHandler(menu), nullptr);
}

TEST_F(MenuGLTest, AMenuThatLeavesMidTouchStartsTheNextTouchFromWaiting) {
    CCMenuItemSprite* button = item(0, 0);
    CCMenu* menu = CCMenu::menuWithItems(button, nullptr);
    menu->retain();
    show(menu);
    down(0, 0);
    menu->removeFromParentAndCleanup(false);
    EXPECT_FALSE(button->getIsSelected());
    up(0, 0);

    scene->addChild(menu);
    menu->release();
    down(0, 0, 2);
    up(0, 0, 2);
    EXPECT_EQ(listener.hits.size(), 1u);
}

// The waiting indicator switches touches off while the finger is down on a
// button, and the finger lifts before it goes away: the menu must not stay
// stuck tracking a touch that will never end.
TEST_F(MenuGLTest, AMenuWhoseTouchEndsWhileTouchesAreOffIsNotLeftTracking) {
    CCMenuItemSprite* button = item(0, 0);
    CCMenu* menu = CCMenu::menuWithItems(button, nullptr);
    show(menu);
    CCTouchHold cover; // a sheet over the game

    down(0, 0);
    cover.take();
    up(0, 0);
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    EXPECT_FALSE(button->getIsSelected());
    EXPECT_TRUE(listener.hits.empty()); // lifted while covered: not a tap

    cover.release();
    down(0, 0);
    up(0, 0);
    EXPECT_EQ(listener.hits.size(), 1u);

    // Touches back on before the finger lifts: the tap counts as usual.
    down(0, 0);
    cover.take();
    cover.release();
    up(0, 0);
    EXPECT_EQ(listener.hits.size(), 2u);
}

} // namespace
