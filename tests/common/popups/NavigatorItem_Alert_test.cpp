// NavigatorItem_Alert: its buttons by the call-backs given, what they run,
// and the panel as a row of a page.
#include <gtest/gtest.h>

#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/NavigatorItem_Alert.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/menus/CCMenu.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

using popuptest::Listener;

// The OK and Cancel call-backs go to two separate listeners. Both log the same word, "call", so
// which listener's log grew tells which button ran.
class NavigatorItemAlertGLTest : public popuptest::PopupGLTest {
protected:
    CCCallFunc* call() {
        return CCCallFunc::actionWithTarget(&listener, callfunc_selector(Listener::onCall));
    }
    CCCallFunc* cancelCall() {
        return CCCallFunc::actionWithTarget(&cancelListener, callfunc_selector(Listener::onCall));
    }
    // Names a button's picture by comparing texture pointers: the cache hands back the texture it
    // already holds for a path, so equal pointers mean the same file. A normal image that is no
    // sprite, or a picture outside the three names, gives "?", which matches no expected image.
    static std::string imageOf(CCMenuItemBT* item) {
        auto* sprite = dynamic_cast<CCSprite*>(item->getNormalImage());
        for (const char* name : {"btn_210X84_green.png", "btn_210X84_red.png", "btn_300X84_green.png"})
            if (sprite && sprite->getTexture() ==
                              CCTextureCache::sharedTextureCache()->addImage(getResourcePath(name).c_str()))
                return name;
        return "?";
    }
    // GoogleTest builds a new fixture for each test, so both logs start empty.
    Listener listener, cancelListener;
};

TEST_F(NavigatorItemAlertGLTest, ButtonsFollowTheCallBacksGiven) {
    struct Button {
        std::string image, label;
        float xFromCentre;
    };
    // hasMenu and buttons are separate because a lone cancel call-back still gives a menu, but an
    // empty one, while no call-back at all gives no menu.
    struct Case {
        const char* name;
        bool ok, cancel;
        bool hasMenu;
        std::vector<Button> buttons;
    } cases[] = {
        {"both",
         true,
         true,
         true,
         {{"btn_210X84_green.png", "OK", -95}, {"btn_210X84_red.png", "Cancel", 110}}},
        {"OK only", true, false, true, {{"btn_300X84_green.png", "OK", 0}}},
        {"Cancel only", false, true, true, {}},
        {"neither", false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavigatorItem_Alert* item =
            NavigatorItem_Alert::create(nullptr, c.ok ? call() : nullptr, c.cancel ? cancelCall() : nullptr);
        ASSERT_NE(item, nullptr);
        // A failed ASSERT leaves the whole test, not just this case, which keeps the lines below
        // from using a null menu.
        ASSERT_EQ(item->getMenu() != nullptr, c.hasMenu);
        if (!c.hasMenu)
            continue;
        EXPECT_EQ(item->getMenu()->getParent(), item);
        const float centre = item->getContentSizeInPixels().width * 0.5f;
        // Must hold before the loop, which indexes the menu's children by the expected count. For
        // "Cancel only" both are 0 and the loop body never runs.
        ASSERT_EQ(item->getMenu()->getChildrenCount(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            auto* button = static_cast<CCMenuItemBT*>(item->getMenu()->getChildren()->objectAtIndex(i));
            EXPECT_EQ(imageOf(button), c.buttons[i].image);
            EXPECT_EQ(std::string(button->getLabel()->getString()), c.buttons[i].label);
            // Offsets count from the middle of the item's width: on an item 540 pixels wide the
            // centre is 270, so OK stands at 175 and Cancel at 380.
            EXPECT_FLOAT_EQ(button->getPositionInPixels().x, centre + c.buttons[i].xFromCentre);
            EXPECT_FLOAT_EQ(button->getPositionInPixels().y, 90.f);
        }
    }
}

TEST_F(NavigatorItemAlertGLTest, ButtonsRunTheirCallBacksAndTheItemStays) {
    NavigatorItem_Alert* item = NavigatorItem_Alert::create(nullptr, call(), cancelCall());
    item->setPosition(CCPoint(160, 400));
    item->setScale(0.5f);
    scene->addChild(item);
    advance(0.1);
    // Index 0 is OK and index 1 is Cancel, the order the table in the test above checks.
    CCArray* buttons = item->getMenu()->getChildren();
    tap(centreOf(static_cast<CCNode*>(buttons->objectAtIndex(0))));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"call"});
    // Checked between the two taps, since after the second one the cancel log is no longer empty.
    EXPECT_TRUE(cancelListener.calls.empty());
    tap(centreOf(static_cast<CCNode*>(buttons->objectAtIndex(1))));
    EXPECT_EQ(cancelListener.calls, std::vector<std::string>{"call"});
    EXPECT_EQ(item->getParent(), scene) << "the page removes it, not the item";
}

TEST_F(NavigatorItemAlertGLTest, GoldenFrameInAPage) {
    // The menu scene's layout: pages in a container scaled by half the content
    // scale, so the 640 x 960 design fills the screen.
    CCNode* container = CCNode::node();
    // A content scale of 2 gives 1.0 here, and a scale of 1 gives 0.5.
    container->setScale(director->getContentScaleFactor() * 0.5f);
    container->setAnchorPoint(CCPointZero);
    scene->addChild(container);
    NavigatorViewGroup* group = NavigatorViewGroup::create(container);
    // create follows the engine's autorelease convention, so the test takes its own reference to
    // keep the group through the frames that advance runs. The release after the drawing pairs
    // with it.
    group->retain();
    NavigatorView* page = NavigatorView::create(group);
    ASSERT_NE(page, nullptr);
    page->setTitle("出售确认");
    page->addItem(NavigatorItem_Alert::create(page, call(), cancelCall()));
    group->pushView(page);
    page->showAnimated(nullptr, NavigatorView::kSlideDuration);
    advance(1.0);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/navigator_item_alert_in_page"));
    group->release();
}

} // namespace
