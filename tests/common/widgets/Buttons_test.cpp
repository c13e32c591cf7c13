// Touch buttons, menu buttons and frames.
#include "common/widgets/Borders.h"
#include "common/widgets/CCButton.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/LeftBorder.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/widgets/WidgetTestKit.h"

namespace {

using widgettest::WidgetGLTest;

// Target for the buttons' callbacks. It keeps the senders as plain pointers without retaining
// them, so the list serves to count calls and compare addresses, not to use the objects later.
class Owner : public CCObject {
public:
    void pressed(CCObject* sender) { presses.push_back(sender); }
    std::vector<CCObject*> presses;
};

class ButtonsGLTest : public WidgetGLTest {
protected:
    // A 90 x 35 button at (80, 100)-(170, 135) points (view y 345-380).
    CCButton* button(bool enabled = true) {
        // A view is started here just when the test has none yet, so FrameWithButtonsGolden can
        // call start with its own 260 x 200 size first and still use this helper.
        if (!view) {
            EXPECT_TRUE(startView()); // pictures need the GL context
        }
        CCButton* b = CCButton::create();
        b->setSpriteAndTitle(CCSprite::spriteWithFile(getResourcePath("btn_180X70_blue.png").c_str()), "Go",
                             ccColor3B{255, 255, 255}, 28);
        b->setPosition(CCPoint(80, 100));
        b->target = &owner;
        b->selector = menu_selector(Owner::pressed);
        // The button is not on screen yet, so this does not register it. The dispatcher gets it
        // when it enters a running scene, as the findHandler checks further down show.
        b->setIsTouchEnabled(enabled);
        return b;
    }
    Owner owner;
};

TEST_F(ButtonsGLTest, TapCountsWithinTwentyPointsOfTheTouchDown) {
    CCButton* b = button();
    show(b);
    // Guards the coordinates below: from the corner at x 80, a width of 90 puts the right edge at
    // 170, which the "outside the button" row depends on.
    ASSERT_FLOAT_EQ(b->getContentSize().width, 90);
    // The release is judged by its distance from the touch down, not by the button's bounds: up at
    // x 175 is past the right edge at 170, yet it is 15 points from 160 and counts. The limit
    // itself is excluded, as 380 - 360 = 20 calls nothing. A touch that starts at x 40, left of
    // the button, is not claimed.
    const struct {
        const char* name;
        float downX, downY, upX, upY;
        bool called;
    } cases[] = {{"still", 100, 360, 100, 360, true},
                 {"15 away", 100, 360, 115, 360, true},
                 {"15 away, outside the button", 160, 360, 175, 360, true},
                 {"25 away", 100, 360, 125, 360, false},
                 {"20 away", 100, 360, 100, 380, false},
                 {"down outside", 40, 360, 40, 360, false}};
    for (const auto& c : cases) {
        owner.presses.clear();
        touchDown(c.downX, c.downY);
        touchMove(c.upX, c.upY);
        touchUp(c.upX, c.upY);
        EXPECT_EQ(owner.presses.size(), c.called ? 1u : 0u) << c.name;
        // A failed EXPECT_EQ does not end the test, so the list may still be empty here and must
        // not be indexed unchecked.
        if (c.called && !owner.presses.empty()) {
            EXPECT_EQ(owner.presses[0], b) << c.name;
        }
    }
}

// The buttons share one place, so a single tap at (100, 360) lies over each one on screen. Hiding
// works through the parent as well: underHidden is itself visible and enabled.
TEST_F(ButtonsGLTest, HiddenStoppedOrDisabledButtonsClaimNothing) {
    CCButton* hidden = button();
    hidden->setIsVisible(false);
    CCNode* hiddenParent = CCNode::node();
    CCButton* underHidden = button();
    hiddenParent->addChild(underHidden);
    hiddenParent->setIsVisible(false);
    CCButton* disabled = button(false);
    CCButton* stopped = button(); // never added
    // The new button is autoreleased and no parent holds it, so this retain keeps it alive for
    // findHandler. The release at the end of the test balances it.
    stopped->retain();
    CCNode* all = CCNode::node();
    all->addChild(hidden);
    all->addChild(hiddenParent);
    all->addChild(disabled);
    show(all);
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    EXPECT_EQ(dispatcher->findHandler(disabled), nullptr) << "a disabled button does not register on enter";
    EXPECT_EQ(dispatcher->findHandler(stopped), nullptr);
    tap(100, 360);
    EXPECT_TRUE(owner.presses.empty());

    // The hidden buttons stay on the same spot, so the single press that follows has to come from
    // this button.
    disabled->setIsTouchEnabled(true);
    EXPECT_NE(dispatcher->findHandler(disabled), nullptr) << "enabling a running button registers it at once";
    tap(100, 360);
    ASSERT_EQ(owner.presses.size(), 1u);
    EXPECT_EQ(owner.presses[0], disabled);

    disabled->removeFromParentAndCleanup(true);
    EXPECT_EQ(dispatcher->findHandler(disabled), nullptr) << "leaving the screen unregisters";
    stopped->release();
}

TEST_F(ButtonsGLTest, MenuButtonsCentreTheirLabelOrIcon) {
    ASSERT_TRUE(startView());
    // The colour is an int: -1 has all its bits set, which gives the 255 checked for red and blue.
    CCMenuItemBT* item = CCMenuItemBT::createWithFile(getResourcePath("btn_180X70_green.png").c_str(), "OK",
                                                      &owner, menu_selector(Owner::pressed), 30, -1, 1);
    ASSERT_NE(item, nullptr);
    CCLabelTTF* label = item->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getColor().r, 255);
    EXPECT_EQ(label->getColor().b, 255);
    EXPECT_FLOAT_EQ(label->getPositionInPixels().x, 45) << "the centre of a 90 x 35 button";
    EXPECT_FLOAT_EQ(label->getPositionInPixels().y, 17.5f);
    EXPECT_EQ(label->getZOrder(), 9999);
    EXPECT_EQ(item->getSelectedImage(), nullptr);

    // In 0x12FF3456 red is the second byte from the top, 0xFF, and blue the lowest, 0x56; the top
    // byte 0x12 goes into neither. At scale 2 the image is doubled while the label takes the
    // inverse, 1 / 2 = 0.5.
    CCMenuItemBT* red = CCMenuItemBT::createWithFile(getResourcePath("btn_180X70_green.png").c_str(), "No",
                                                     nullptr, nullptr, 30, 0x12FF3456, 2);
    EXPECT_EQ(red->getLabel()->getColor().r, 0xFF);
    EXPECT_EQ(red->getLabel()->getColor().b, 0x56);
    EXPECT_FLOAT_EQ(red->getLabel()->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(red->getNormalImage()->getScale(), 2.f);

    CCSprite* icon = CCSprite::spriteWithFile(getResourcePath("side_bar.png").c_str());
    CCMenuItemBT* iconItem = CCMenuItemBT::createWithIcon(
        CCSprite::spriteWithFile(getResourcePath("btn_180X70_blue.png").c_str()), icon, nullptr, nullptr);
    ASSERT_NE(iconItem, nullptr);
    EXPECT_EQ(iconItem->getLabel(), nullptr);
    EXPECT_FLOAT_EQ(icon->getPositionInPixels().x, 45);

    // A picture that cannot be found gives null and not an item without an image, so callers must
    // check the result.
    EXPECT_EQ(CCMenuItemBT::createWithFile(getResourcePath("nowhere.png").c_str(), "X", nullptr, nullptr, 30,
                                           -1, 1),
              nullptr);
}

TEST_F(ButtonsGLTest, AMenuButtonAnswersOverItsImageAsDrawnWhateverItsScale) {
    ASSERT_TRUE(startView());
    // A 90 x 35 image from the item's corner at (80, 100) points (view y 380 at its foot).
    const struct {
        // The right edge lies at 80 + 90 * scale: 170 for 1, 165.5 for 0.95 and 260 for 2. Each
        // scale has one tap just inside that edge and one just past it.
        float scale;
        float x; // a tap at this x, 10 points above the foot
        bool taps;
    } cases[] = {{1, 169, true},      {1, 171, false}, {0.95f, 164.5f, true},
                 {0.95f, 167, false}, {2, 259, true},  {2, 261, false}};
    for (const auto& c : cases) {
        CCMenuItemBT* item =
            CCMenuItemBT::createWithFile(getResourcePath("btn_180X70_green.png").c_str(), "OK", &owner,
                                         menu_selector(Owner::pressed), 30, -1, c.scale);
        ASSERT_NE(item, nullptr);
        item->setAnchorPoint(CCPoint(0, 0));
        item->setPosition(CCPoint(80, 100));
        CCMenu* menu = CCMenu::menuWithItem(item);
        menu->setPosition(CCPointZero);
        // Each show has to replace the menu before it: a scale 1 item left on screen reaches x 170
        // and would answer the tap at 167 that the 0.95 item must miss.
        show(menu);
        owner.presses.clear();
        tap(c.x, 370);
        EXPECT_EQ(owner.presses.size(), c.taps ? 1u : 0u) << "scale " << c.scale << " at x " << c.x;
    }
}

TEST_F(ButtonsGLTest, FrameMirrorsItsRightHalfFromTheRightEdge) {
    ASSERT_TRUE(startView());
    Borders* frame = Borders::create(400, 300);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getChildrenCount(), 2u);
    // The order of the children matters here: index 1 is the mirrored half. With scaleX -1 it
    // draws leftwards, so it is placed at the full width of 400.
    auto* right = static_cast<CCNode*>(frame->getChildren()->objectAtIndex(1));
    EXPECT_FLOAT_EQ(right->getPositionInPixels().x, 400);
    EXPECT_FLOAT_EQ(right->getScaleX(), -1);
    // The half is as wide as its bottom picture and as high as both pictures stacked. The expected
    // sizes are read from the files, so new artwork does not break the test.
    LeftBorder* half = LeftBorder::create();
    const CCSize top =
        CCSprite::spriteWithFile(getResourcePath("public_frame1.png").c_str())->getContentSizeInPixels();
    const CCSize bottom =
        CCSprite::spriteWithFile(getResourcePath("public_frame2.png").c_str())->getContentSizeInPixels();
    EXPECT_FLOAT_EQ(half->getContentSizeInPixels().width, bottom.width);
    EXPECT_FLOAT_EQ(half->getContentSizeInPixels().height, top.height + bottom.height);
}

TEST_F(ButtonsGLTest, FrameWithButtonsGolden) {
    ASSERT_TRUE(start(260, 200, 2.f, 0x1E2430FF));
    CCScene* scene = CCScene::node();
    // At 240 x 180 points and placed at (10, 10), the frame leaves a margin of 10 on each side of
    // the 260 x 200 view.
    Borders* frame = Borders::create(480, 360); // design units: 240 x 180 points
    frame->setPosition(CCPoint(10, 10));
    scene->addChild(frame);
    CCMenuItemBT* item = CCMenuItemBT::createWithFile(getResourcePath("btn_180X70_green.png").c_str(), "OK",
                                                      nullptr, nullptr, 30 / 2.f, -1, 1);
    item->setPosition(CCPoint(130, 55));
    CCMenu* menu = CCMenu::menuWithItem(item);
    menu->setPosition(CCPoint(0, 0));
    scene->addChild(menu);
    CCButton* b = button();
    b->setPosition(CCPoint(50, 110));
    scene->addChild(b);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "widgets/frame_buttons"));
}

} // namespace
