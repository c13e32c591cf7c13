// CCPopBox: its buttons by kind, one call-back and one close however often
// its buttons are pressed, what its delegate hears, its pop-in sizes and its
// claim on every touch.
#include <gtest/gtest.h>

#include "common/popups/CCPopBox.h"
#include "common/widgets/CCButton.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/sprites/CCSprite.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

using popuptest::Listener;

// Keeps the calls in the order they came, so a test can check both their number and that cancel
// comes before closed.
class RecordingDelegate : public CCPopBoxDelegate {
public:
    void onPopBoxClosed(CCPopBox* box) override {
        calls.push_back("closed");
        // Read during the call, because by the time the test looks the box has already left the
        // scene.
        stillOnScene = box->getParent() != nullptr;
    }
    void onPopBoxCancel(CCPopBox*) override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
    bool stillOnScene = false;
};

class CCPopBoxGLTest : public popuptest::PopupGLTest {
protected:
    // Collects the panel's buttons in child order. The tests rely on that order: index 0 is OK or
    // share, index 1 is Cancel.
    static std::vector<CCButton*> buttonsOf(CCPopBox* box) {
        std::vector<CCButton*> buttons;
        for (CCObject* child : *box->getPanel()->getChildren())
            if (auto* button = dynamic_cast<CCButton*>(child))
                buttons.push_back(button);
        return buttons;
    }
    // The picture under a button's title, by file name among the popup pictures.
    static std::string imageOf(CCButton* button) {
        // The texture cache hands out one texture per path, so comparing pointers tells which file
        // a sprite shows. A button with none of the four pictures gives "?", which makes the
        // comparison fail with a readable value.
        for (CCObject* child : *button->getChildren())
            if (auto* sprite = dynamic_cast<CCSprite*>(child))
                for (const char* name : {"btn_300X84_green.png", "btn_210X84_green.png",
                                         "btn_210X84_blue.png", "btn_210X84_red.png"})
                    if (sprite->getTexture() ==
                        CCTextureCache::sharedTextureCache()->addImage(getResourcePath(name).c_str()))
                        return name;
        return "?";
    }
    // The size is chosen before show(), as it decides what the panel pops to. The 0.4 seconds let
    // the pop-in finish, so taps land on buttons at rest.
    CCPopBox* shown(const char* second, int kind, bool large = false) {
        CCPopBox* box = CCPopBox::create("分享奖励", "分享到微博即可获得奖励。", "unused.png", second, kind);
        box->setLarge(large);
        box->show();
        advance(0.4);
        return box;
    }
    Listener listener;
    RecordingDelegate delegate;
};

// A null and an empty second text both mean a single wide OK button, whatever the kind: kind 1
// with "" still gives the green OK. Kind matters only once there is a second text, where 0 gives a
// green OK and 1 a blue share button, both beside a red Cancel.
TEST_F(CCPopBoxGLTest, ButtonsByKindAndSecondButtonText) {
    struct Button {
        std::string image, label;
        CCPoint anchor;
    };
    struct Case {
        const char* name;
        const char* second;
        int kind;
        std::vector<Button> buttons;
    } cases[] = {
        {"no second text", "", 1, {{"btn_300X84_green.png", "OK", {0.5f, 0}}}},
        {"null second text", nullptr, 0, {{"btn_300X84_green.png", "OK", {0.5f, 0}}}},
        {"second text, kind 0",
         "x",
         0,
         {{"btn_210X84_green.png", "OK", {1, 0}}, {"btn_210X84_red.png", "Cancel", {0, 0}}}},
        {"second text, kind 1",
         "x",
         1,
         {{"btn_210X84_blue.png", "分享", {1, 0}}, {"btn_210X84_red.png", "Cancel", {0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text "x" appears in none of the expected labels: it only switches the second button
        // on, and the labels come from the box itself.
        CCPopBox* box = CCPopBox::create("t", "m", nullptr, c.second, c.kind);
        std::vector<CCButton*> buttons = buttonsOf(box);
        ASSERT_EQ(buttons.size(), c.buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(imageOf(buttons[i]), c.buttons[i].image);
            CCLabelTTF* label = findLabel(buttons[i]);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(std::string(label->getString()), c.buttons[i].label);
            EXPECT_EQ(buttons[i]->getAnchorPoint().x, c.buttons[i].anchor.x);
            // Each button sits at the panel's middle, and the anchor alone moves it aside. Anchor
            // x 1 puts the right edge there, so OK lies to the left; anchor x 0 puts Cancel to the
            // right; 0.5 centres a lone button.
            EXPECT_FLOAT_EQ(buttons[i]->getPositionInPixels().x,
                            box->getPanel()->getContentSizeInPixels().width / 2);
            EXPECT_FLOAT_EQ(buttons[i]->getPositionInPixels().y, 50.f);
        }
    }
}

TEST_F(CCPopBoxGLTest, OkPressedTwiceRunsItsCallBackOnceAndClosesOnce) {
    CCPopBox* box = shown("", 0);
    box->setOkCallback(CCCallFunc::actionWithTarget(&listener, callfunc_selector(Listener::onCall)));
    box->setDelegate(&delegate);
    // Taken once, while the box is at rest. The second tap goes to the same screen point a
    // thirtieth of a second later, when the box is already closing.
    CCPoint ok = centreOf(buttonsOf(box)[0]);
    tap(ok);
    advance(1.0 / 30);
    tap(ok);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"call"});
    // One sound for two taps shows that the second press was dropped altogether, not just its
    // call-back.
    EXPECT_EQ(sound.effects, std::vector<std::string>{"4.mp3"});
    EXPECT_TRUE(box->isClosing());
    // The delegate hears of the close at the end of the closing animation, so time has to pass
    // before its calls are checked.
    advance(0.3);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"closed"});
    EXPECT_TRUE(delegate.stillOnScene) << "told before it leaves";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(CCPopBoxGLTest, CancelPressedTwiceTellsTheDelegateOnceAndClosesOnce) {
    CCPopBox* box = shown("x", 1);
    box->setOkCallback(CCCallFunc::actionWithTarget(&listener, callfunc_selector(Listener::onCall)));
    box->setDelegate(&delegate);
    // Index 1 is Cancel, which is there because the box was made with a second text.
    CCPoint cancel = centreOf(buttonsOf(box)[1]);
    tap(cancel);
    advance(1.0 / 30);
    tap(cancel);
    tap(centreOf(buttonsOf(box)[0])); // OK while closing: nothing either
    advance(0.3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"cancel", "closed"}));
    // The OK call-back was set but stays silent: cancelling goes to the delegate and never through
    // it.
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(sound.effects, std::vector<std::string>{"4.mp3"});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(CCPopBoxGLTest, ThePanelPopsToItsSizeAndTheBoxClaimsEveryTouch) {
    auto* face = CCSprite::spriteWithFile(getResourcePath("btn_300X84_green.png").c_str());
    CCMenuItemSprite* item =
        CCMenuItemSprite::itemFromNormalSprite(face, nullptr, &listener, menu_selector(Listener::onFirst));
    // A menu's items are placed from its centre, here the middle of the 320 by 480 screen. So (0,
    // -210) is (160, 30) on screen, exactly where the first tap below goes.
    item->setPosition(CCPoint(0, -210));
    scene->addChild(CCMenu::menuWithItem(item));
    CCPopBox* plain = shown("", 0);
    // A plain box stops at 0.83 of its full size, a large one at 1.0. The values are read after
    // the pop-in has ended.
    EXPECT_FLOAT_EQ(plain->getPanel()->getScale(), 0.83f);
    tap(CCPoint(160, 30));
    tap(CCPoint(300, 470));
    // The listener is wired to the menu item behind the box, so an empty log means the tap over
    // that item did not get through.
    EXPECT_TRUE(listener.calls.empty());
    plain->close();
    advance(0.3);
    CCPopBox* large = shown("", 0, true);
    EXPECT_FLOAT_EQ(large->getPanel()->getScale(), 1.0f);
}

TEST_F(CCPopBoxGLTest, GoldenFrames) {
    CCPopBox* share = shown("x", 1);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/popbox_share_and_cancel"));
    // Each box is closed and given time to leave before the next is shown, so that a picture holds
    // a single box.
    share->close();
    advance(0.3);
    CCPopBox* ok = shown("", 0);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/popbox_ok"));
    ok->close();
    advance(0.3);
    shown("", 0, true);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/popbox_large"));
}

} // namespace
