// CPAlert: what each factory builds, what its buttons call and play, how its
// view takes touches, and what bad input leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/popups/CPAlert.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/layers/CCLayer.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCTextRoom.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

using popuptest::Listener;

// Used both for what a case expects and for what buttonsOf() reads from an alert, so the two
// compare field by field.
struct Button {
    std::string image; // the picture's file name; "" for a plain label button
    std::string label;
    float x, y; // design pixels in the view
};

class CPAlertGLTest : public popuptest::PopupGLTest {
protected:
    // The file among the popup pictures whose texture the item shows.
    std::string imageOf(CCMenuItem* item) {
        // The cast is unchecked and relies on the alert's buttons being sprite items. A text label
        // is a sprite too, so it has to be ruled out before the pictures are compared; otherwise a
        // plain label button would give "?" instead of "".
        auto* sprite = dynamic_cast<CCSprite*>(static_cast<CCMenuItemSprite*>(item)->getNormalImage());
        if (!sprite || dynamic_cast<CCLabelTTF*>(sprite))
            return "";
        // Works by pointer: the cache returns the same texture for the same path, so the picture
        // that matches names the file.
        for (const char* name : {"btn_210X84_green.png", "btn_210X84_red.png", "btn_300X84_green.png"})
            if (sprite->getTexture() ==
                CCTextureCache::sharedTextureCache()->addImage(getResourcePath(name).c_str()))
                return name;
        return "?";
    }
    static std::string labelOf(CCMenuItem* item) {
        // A button with a picture keeps its label apart from the normal image, while a plain label
        // button has the label as its normal image. Both are tried, and "" means that neither gave
        // a text.
        if (auto* bt = dynamic_cast<CCMenuItemBT*>(item))
            return bt->getLabel() ? bt->getLabel()->getString() : "";
        auto* face = dynamic_cast<CCLabelTTF*>(static_cast<CCMenuItemSprite*>(item)->getNormalImage());
        return face ? face->getString() : "";
    }
    std::vector<Button> buttonsOf(CPAlert* alert) {
        std::vector<Button> buttons;
        for (CCObject* object : *alert->getView()->getItems()) {
            auto* item = static_cast<CCMenuItem*>(object);
            buttons.push_back(
                {imageOf(item), labelOf(item), item->getPositionInPixels().x, item->getPositionInPixels().y});
        }
        return buttons;
    }
    // Index 0 is the first button and 1 the second. The index must exist, so a one-button alert
    // takes only 0.
    static CCMenuItem* button(CPAlert* alert, int i) {
        return static_cast<CCMenuItem*>(alert->getView()->getItems()->objectAtIndex(i));
    }
    // Shows the alert and lets its pop-in end.
    void showAndSettle(CPAlert* alert) {
        // Taps are sent after this, when the buttons have reached their final size and place.
        alert->show();
        advance(0.5);
    }
};

// Two buttons stand 111 pixels either side of the middle, 320 - 111 = 209 and 320 + 111 = 431, and
// a single one stands at 320. Kind 1 gives two buttons; 0 and the unknown 7 give one. A null or
// empty message or title adds no label, as "with refuse" and the two reconnect cases show, and the
// message comes before the title in child order.
TEST_F(CPAlertGLTest, EachFactoryAndKindBuildsItsButtonsTitleAndMessage) {
    struct Case {
        const char* name;
        // A function rather than an alert, so that each one is built inside the loop and ended
        // before the next begins.
        CPAlert* (*make)();
        std::vector<Button> buttons;
        std::vector<std::string> texts; // labels of the view, in child order
    };
    const Case cases[] = {
        {"create kind 1",
         [] { return CPAlert::create("msg", "title", 1); },
         {{"btn_210X84_green.png", "OK", 209, 300}, {"btn_210X84_red.png", "Cancel", 431, 300}},
         {"msg", "title"}},
        {"create kind 0",
         [] { return CPAlert::create("msg", "title", 0); },
         {{"btn_300X84_green.png", "OK", 320, 300}},
         {"msg", "title"}},
        {"create kind 7",
         [] { return CPAlert::create("msg", nullptr, 7); },
         {{"btn_300X84_green.png", "OK", 320, 300}},
         {"msg"}},
        {"with refuse",
         [] { return CPAlert::createWithRefuse("", "title"); },
         {{"btn_210X84_green.png", "OK", 209, 300}, {"btn_210X84_red.png", "拒绝", 431, 300}},
         {"title"}},
        {"reconnect kind 1",
         [] { return CPAlert::createWithReconnect(nullptr, nullptr, 1); },
         {{"btn_210X84_green.png", "重新连接", 209, 300}, {"btn_210X84_red.png", "Cancel", 431, 300}},
         {}},
        {"reconnect kind 0",
         [] { return CPAlert::createWithReconnect("msg", "", 0); },
         {{"btn_300X84_green.png", "重新连接", 320, 300}},
         {"msg"}},
        {"bare", [] { return CPAlert::create(); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPAlert* alert = c.make();
        std::vector<Button> buttons = buttonsOf(alert);
        ASSERT_EQ(buttons.size(), c.buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].image, c.buttons[i].image);
            EXPECT_EQ(buttons[i].label, c.buttons[i].label);
            EXPECT_FLOAT_EQ(buttons[i].x, c.buttons[i].x);
            EXPECT_FLOAT_EQ(buttons[i].y, c.buttons[i].y);
        }
        EXPECT_EQ(labelTexts(alert->getView()), c.texts);
        // Checked for every case, so even the bare alert, which has no buttons or texts, must have
        // its background and its dim layer.
        ASSERT_NE(alert->getBackground(), nullptr);
        EXPECT_NE(alert->getView()->getChildByTag(kHLModelViewDimLayerTag), nullptr);
        // These alerts are never shown, so no tap can close them. Calling the handler directly,
        // with no sender, ends them, and the count after the loop proves that none stayed open.
        alert->onFirstButton(nullptr); // ends it
    }
    EXPECT_EQ(CPAlert::openAlertCount(), 0u);
}

// The last case leaves the second selector null: the button then calls nothing, but it still plays
// its sound and closes the box.
TEST_F(CPAlertGLTest, ButtonsCallTheirSelectorsPlayTheirSoundsAndClose) {
    struct Case {
        const char* name;
        int button;
        bool withSecondSelector;
        std::vector<std::string> calls;
        std::string effect;
    };
    const Case cases[] = {
        {"first button", 0, true, {"first"}, "4.mp3"},
        {"second button", 1, true, {"second"}, "5.mp3"},
        {"second button without a second selector", 1, false, {}, "5.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new listener for each case starts with empty logs. The sound log belongs to the
        // fixture and lasts over the loop, so it is cleared by hand.
        Listener page;
        sound.effects.clear();
        CPAlert* alert = CPAlert::create("msg", "title", CPAlert::kTwoButtons);
        alert->setTarget(&page, menu_selector(Listener::onFirst),
                         c.withSecondSelector ? menu_selector(Listener::onSecond) : nullptr);
        showAndSettle(alert);
        tap(centreOf(button(alert, c.button)));
        EXPECT_EQ(page.calls, c.calls);
        // When nothing was called there is no first sender, and reading senders[0] would go past
        // the end.
        if (!c.calls.empty()) {
            // The selector receives the alert itself as its sender, not the menu item that was
            // tapped.
            EXPECT_EQ(page.senders[0], static_cast<CCObject*>(alert)) << "called with the alert";
        }
        EXPECT_EQ(sound.effects, std::vector<std::string>{c.effect});
        // Checked before any time passes: the alert leaves the queue in the tap itself.
        EXPECT_EQ(HLModelViewDisplayManager::sharedManager()->queuedCount(), 0u) << "closed";
        advance(0.1);
    }
}

TEST_F(CPAlertGLTest, AnAlertWithoutTargetOnlyCloses) {
    // The selector is given but the target is null, so there is no object to call it on. The tap
    // must still close the box and bring the count of open alerts back to zero.
    showAlert("msg", "title", nullptr, menu_selector(Listener::onFirst));
    advance(0.5);
    // showAlert() is not asked for the alert here, so the view is fetched from the manager that
    // displays it.
    auto* view = static_cast<HLModelView*>(HLModelViewDisplayManager::sharedManager()->getCurrentModelView());
    ASSERT_NE(view, nullptr);
    tap(centreOf(static_cast<CCNode*>(view->getItems()->objectAtIndex(0))));
    EXPECT_EQ(HLModelViewDisplayManager::sharedManager()->queuedCount(), 0u);
    EXPECT_EQ(CPAlert::openAlertCount(), 0u);
}

// A code of 0, or none at all, counts as success and shows nothing. Any other code shows its text:
// the string "5" is read as 5, and a reply that is an array instead of an object is treated as -1.
TEST_F(CPAlertGLTest, AFailedReplyShowsItsCodesTextUnderNetworkErrorAndASuccessfulOneNothing) {
    struct Case {
        const char* reply;
        int shownCode; // 0: nothing shown
    };
    const Case cases[] = {
        {R"({"retCode":0,"retData":{"status":0}})", 0},
        {R"({"retData":{}})", 0},  // no code reads as 0
        {R"({"retCode":-7})", -7}, // a transport failure
        {R"({"retCode":3,"retData":{}})", 3},
        {R"({"retCode":"5"})", 5},
        {R"([{"retCode":0}])", -1}, // no envelope at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Listener page;
        std::optional<JSONNode> root = JSONNode::parse(c.reply);
        ASSERT_TRUE(root.has_value());
        // The return value has to agree with the screen: true exactly when an alert comes up,
        // which the checks below confirm from the view.
        EXPECT_EQ(showReplyFailure(*root, &page, menu_selector(Listener::onFirst)), c.shownCode != 0);
        advance(0.5);
        auto* view =
            static_cast<HLModelView*>(HLModelViewDisplayManager::sharedManager()->getCurrentModelView());
        if (c.shownCode == 0) {
            // Looked at after half a second, so an alert that came up late would be caught as
            // well.
            EXPECT_EQ(view, nullptr);
            EXPECT_EQ(CPAlert::openAlertCount(), 0u);
            continue;
        }
        ASSERT_NE(view, nullptr);
        // The message comes first and the title second, the child order of the view. The message
        // is looked up by code, and the title is the same for every failure.
        EXPECT_EQ(labelTexts(view), (std::vector<std::string>{getLocalizedString(getRetCodeText(c.shownCode)),
                                                              getLocalizedString("网络错误")}));
        tap(centreOf(static_cast<CCNode*>(view->getItems()->objectAtIndex(0))));
        EXPECT_EQ(page.calls, std::vector<std::string>{"first"});
        EXPECT_EQ(HLModelViewDisplayManager::sharedManager()->queuedCount(), 0u);
        // Gives the closed alert time to go before the next reply is tried.
        advance(0.2);
    }
}

TEST_F(CPAlertGLTest, AFingerSlidingOffAButtonLeavesItAndLiftingThereActivatesNothing) {
    Listener page;
    CPAlert* alert = CPAlert::create("msg", "title", CPAlert::kTwoButtons);
    alert->setTarget(&page, menu_selector(Listener::onFirst), menu_selector(Listener::onSecond));
    showAndSettle(alert);
    CCMenuItem* ok = button(alert, 0);
    CCPoint start = centreOf(ok);
    down(start);
    EXPECT_TRUE(ok->getIsSelected());
    // 80 points up is well clear of the button. The highlight must go as the finger moves, not
    // only when it lifts, and the view must forget its selected item too.
    move(CCPoint(start.x, start.y + 80));
    EXPECT_FALSE(ok->getIsSelected());
    EXPECT_EQ(alert->getView()->getSelectedItem(), nullptr);
    up(CCPoint(start.x, start.y + 80));
    EXPECT_TRUE(page.calls.empty());
    // The box is still the one entry in the queue, so lifting outside a button neither calls a
    // selector nor dismisses it.
    EXPECT_EQ(HLModelViewDisplayManager::sharedManager()->queuedCount(), 1u) << "still shown";
    tap(start); // the box still answers
    EXPECT_EQ(page.calls, std::vector<std::string>{"first"});
}

// Below the box: a standard layer and an engine menu, each counting what it sees.
class Below : public CCLayer {
public:
    // Counts each touch that begins on the layer; one is enough to show that the box let it
    // through.
    void ccTouchesBegan(CCSet*, CCEvent*) override { ++touches; }
    int touches = 0;
};

TEST_F(CPAlertGLTest, WhileABoxIsShownNothingBehindItSeesATouch) {
    auto* below = new Below();
    below->init();
    below->autorelease();
    // The layer asks for touches as a real page would. Otherwise its count would stay at zero with
    // or without the box and prove nothing.
    below->setIsTouchEnabled(true);
    scene->addChild(below);
    Listener page;
    auto* face = CCSprite::spriteWithFile(getResourcePath("btn_300X84_green.png").c_str());
    CCMenuItemSprite* item =
        CCMenuItemSprite::itemFromNormalSprite(face, nullptr, &page, menu_selector(Listener::onSecond));
    // Counted from the menu's centre at (160, 240), so the item is at (160, 40), the first point
    // tapped below.
    item->setPosition(CCPoint(0, -200)); // near the bottom, outside the panel
    scene->addChild(CCMenu::menuWithItem(item));
    // The layer and the menu are on the running scene for a while before the box comes up, so the
    // box has to take touches from listeners that were there first.
    advance(0.1);

    showAlert("msg");
    advance(0.5);
    // One tap over the menu item, one at the screen's middle and two near opposite corners, so the
    // claim covers the whole screen and not just the panel.
    for (CCPoint p : {CCPoint(160, 40), CCPoint(5, 5), CCPoint(160, 240), CCPoint(315, 475)})
        tap(p);
    EXPECT_EQ(below->touches, 0);
    EXPECT_TRUE(page.calls.empty());
}

TEST_F(CPAlertGLTest, AButtonWhoseImageCannotBeLoadedStillClosesTheBoxWithItsLabel) {
    // Removed before the alert is built, since the button looks for its picture then. The wide
    // green one is the picture of a single button, which is what this alert has.
    std::filesystem::remove(folders.bundle("btn_300X84_green.png"));
    Listener page;
    showAlert("msg", "", &page, menu_selector(Listener::onFirst));
    advance(0.5);
    auto* view = static_cast<HLModelView*>(HLModelViewDisplayManager::sharedManager()->getCurrentModelView());
    ASSERT_EQ(view->getItems()->count(), 1u);
    auto* ok = static_cast<CCMenuItem*>(view->getItems()->objectAtIndex(0));
    EXPECT_EQ(labelOf(ok), "OK");
    // The button takes its size from its label here. With no width it would have no area for a tap
    // to land in, and the box could not be closed.
    EXPECT_GT(ok->getContentSize().width, 0.f);
    tap(centreOf(ok));
    EXPECT_EQ(page.calls, std::vector<std::string>{"first"});
}

TEST_F(CPAlertGLTest, ALongMessageIsWrappedAndCutToItsBox) {
    // Each piece is 16 bytes in UTF-8, five characters of three bytes and a space, so 400 of them
    // make 6400 bytes, far more than the box can show.
    std::string message;
    for (int i = 0; i < 400; ++i)
        message += "很长的消息 ";
    CPAlert* alert = CPAlert::create(message.c_str(), "title", CPAlert::kOneButton);
    // The message is added to the view before the title, so the first label found is the message.
    CCLabelTTF* label = findLabel(alert->getView());
    ASSERT_NE(label, nullptr);
    // Only what the box can show is laid out: the message's start, then the mark.
    const std::string shown = label->getString();
    // Both sizes are asserted before the subtraction below: they are unsigned, so a text shorter
    // than the mark would wrap round to a huge count.
    ASSERT_GT(shown.size(), kTextCutMark.size());
    ASSERT_LT(shown.size(), message.size());
    const size_t kept = shown.size() - kTextCutMark.size();
    // The kept part must be an unchanged start of the message, and what follows it must be the cut
    // mark and nothing else.
    EXPECT_EQ(shown.substr(0, kept), message.substr(0, kept));
    EXPECT_EQ(shown.substr(kept), kTextCutMark);
    // The label has the size of the message box, 330 by 160 pixels, however long the text is.
    EXPECT_FLOAT_EQ(label->getContentSizeInPixels().width, 330.f);
    EXPECT_FLOAT_EQ(label->getContentSizeInPixels().height, 160.f);
    alert->onFirstButton(nullptr);
}

TEST_F(CPAlertGLTest, GoldenFrames) {
    CPAlert* one = CPAlert::create("网络连接失败，请稍后再试。", "网络错误", CPAlert::kOneButton);
    one->show();
    // A tenth of a second falls inside the pop-in, so this picture catches the box part way. Half
    // a second more brings it to rest for the next one.
    advance(0.1);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/alert_dim_mid_pop_in"));
    advance(0.5);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/alert_one_button"));
    // Closes the first alert by its handler, so that the second does not have to wait behind it in
    // the queue.
    one->onFirstButton(nullptr);

    CPAlert* two = CPAlert::create("确定要出售这张卡牌吗？", "出售", CPAlert::kTwoButtons);
    two->show();
    advance(0.6);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/alert_two_buttons"));
    two->onSecondButton(nullptr);
}

} // namespace
