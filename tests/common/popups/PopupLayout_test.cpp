// Every box's title, message and buttons stand on its panel, inside the gold rim
// of the generated picture, whatever the factory, kind, placement or size; a long
// message stays in its wrapping box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/popups/CCPopBox.h"
#include "common/popups/CPAlert.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLModelView.h"
#include "common/widgets/CCButton.h"
#include "engine/sprites/CCSprite.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

// The generated panels keep their navy body at least this far (design units)
// inside the picture's edge; texts and buttons must not reach the rim.
constexpr float kRim = 20.f;

std::string longMessage() {
    std::string message;
    for (int i = 0; i < 60; ++i)
        message += "你的队伍已经全部阵亡，";
    return message;
}

class PopupLayoutGLTest : public popuptest::PopupGLTest {
protected:
    // node's box (its content rectangle) in frame's space, through every
    // transform between them.
    static CCRect boxIn(CCNode* node, CCNode* frame) {
        const CCSize& size = node->getContentSize();
        float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
        for (CCPoint corner : {CCPoint(0, 0), CCPoint(size.width, 0), CCPoint(0, size.height),
                               CCPoint(size.width, size.height)}) {
            CCPoint p = frame->convertToNodeSpace(node->convertToWorldSpace(corner));
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
        return CCRect(left, bottom, right - left, top - bottom);
    }
    // Whether node stands inside frame's picture, kRim in from its edges.
    static ::testing::AssertionResult insideRim(CCNode* node, CCNode* frame, const char* what) {
        // The pictures stand at half their design size in points at every
        // content scale (the "-hd" file at scale 2, the half-size one at 1).
        const float rim = kRim / 2.f;
        const CCSize& panel = frame->getContentSize();
        CCRect box = boxIn(node, frame);
        const float eps = 0.01f;
        if (box.origin.x >= rim - eps && box.origin.y >= rim - eps &&
            box.origin.x + box.size.width <= panel.width - rim + eps &&
            box.origin.y + box.size.height <= panel.height - rim + eps)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << what << " spans x " << box.origin.x << ".." << box.origin.x + box.size.width << ", y "
               << box.origin.y << ".." << box.origin.y + box.size.height << " on a panel of " << panel.width
               << " x " << panel.height << " points, rim " << rim;
    }
    // Every label among node's children stands inside the frame's rim.
    static void expectLabelsInside(CCNode* node, CCNode* frame, int expected) {
        int seen = 0;
        for (CCObject* child : *node->getChildren())
            if (auto* label = dynamic_cast<CCLabelTTF*>(child)) {
                ++seen;
                EXPECT_TRUE(insideRim(label, frame, std::string(label->getString()).substr(0, 24).c_str()));
            }
        EXPECT_EQ(seen, expected) << "title and message";
    }
};

TEST_F(PopupLayoutGLTest, AlertTextsAndButtonsStandOnThePanelForEveryFactoryAndKind) {
    const std::string message = longMessage();
    struct Case {
        const char* name;
        CPAlert* (*make)(const char* message);
    };
    const Case cases[] = {
        {"create kind 0", [](const char* m) { return CPAlert::create(m, "网络错误", 0); }},
        {"create kind 1", [](const char* m) { return CPAlert::create(m, "网络错误", 1); }},
        {"with refuse", [](const char* m) { return CPAlert::createWithRefuse(m, "好友申请"); }},
        {"reconnect kind 0", [](const char* m) { return CPAlert::createWithReconnect(m, "网络错误", 0); }},
        {"reconnect kind 1", [](const char* m) { return CPAlert::createWithReconnect(m, "网络错误", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPAlert* alert = c.make(message.c_str());
        CCSprite* panel = alert->getBackground();
        ASSERT_NE(panel, nullptr);
        expectLabelsInside(alert->getView(), panel, 2);
        for (CCObject* item : *alert->getView()->getItems())
            EXPECT_TRUE(insideRim(static_cast<CCNode*>(item), panel, "button"));
        alert->onFirstButton(nullptr);
    }
}

TEST_F(PopupLayoutGLTest, SmallBoxTextsAndButtonsStandOnItsPictureAtEveryPlacement) {
    const std::string message = longMessage();
    for (int placement : {DAlert::kMiddle, DAlert::kLow, DAlert::kHigh})
        for (bool withCancel : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "placement " << placement << ", cancel " << withCancel);
            DAlert* box = DAlert::show("战斗提示", message.c_str(), nullptr, nullptr, withCancel, placement);
            advance(0.3);
            expectLabelsInside(box, box, 2);
            for (CCButton* button : {box->getOkButton(), box->getCancelButton()}) {
                if (button->getIsVisible()) {
                    EXPECT_TRUE(insideRim(button, box, "button"));
                }
            }
            box->removeFromParent();
        }
}

// The small box at the game's size and on a screen of content scale 1 (where
// the box's picture is the half-size file).
class SmallBoxScaleGLTest : public PopupLayoutGLTest, public ::testing::WithParamInterface<float> {
protected:
    float contentScale() const override { return GetParam(); }
};

TEST_P(SmallBoxScaleGLTest, TextsAndButtonsStandOnThePictureAtEveryContentScale) {
    struct Case {
        const char* name;
        const char* title;
        std::string message;
        bool withCancel;
        int placement;
    };
    const Case cases[] = {
        // The battle's free revive in the tutorial: a line break and a long second line.
        {"free revive", "继续游戏？",
         "由于这次是任务练习中,所以特别免费的为你恢复HP! "
         "\n注意：当HP值很少时，要及时消除【红色桃心】方块用以恢复HP！",
         false, DAlert::kMiddle},
        {"long message, two buttons, low", "战斗提示", longMessage(), true, DAlert::kLow},
        {"tutorial speech, high", "", "消除同色方块次数越多自己战队中相同颜色的幻兽向敌人发起的攻击就越大",
         false, DAlert::kHigh},
    };
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DAlert* box = DAlert::show(c.title, c.message.c_str(), nullptr, nullptr, c.withCancel, c.placement);
        ASSERT_NE(box, nullptr);
        advance(0.3);
        expectLabelsInside(box, box, c.title[0] ? 2 : 1);
        for (CCButton* button : {box->getOkButton(), box->getCancelButton()})
            if (button->getIsVisible()) {
                EXPECT_TRUE(insideRim(button, box, "button"));
            }
        // The box keeps its share of the screen: 540 of the design's 640 units.
        const CCRect onScreen = boxIn(box, scene);
        EXPECT_NEAR(onScreen.size.width / window.width, 540.f / 640.f, 0.01f);
        if (c.title == std::string("继续游戏？")) {
            EXPECT_TRUE(golden::matches(drawFrame(), "popups/dalert_free_revive_scale" +
                                                         std::to_string(static_cast<int>(GetParam()))));
        }
        box->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(ContentScales, SmallBoxScaleGLTest, ::testing::Values(1.f, 2.f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param));
                         });

TEST_F(PopupLayoutGLTest, PopBoxTextsAndButtonsStandOnItsPanelForEachKindAndSize) {
    const std::string message = longMessage();
    struct Case {
        const char* name;
        const char* secondButton;
        int kind;
        bool large;
    };
    const Case cases[] = {
        {"OK only", "", CCPopBox::kPlain, false},
        {"OK and Cancel", "x", CCPopBox::kPlain, false},
        {"share and Cancel", "x", CCPopBox::kShare, false},
        {"OK only, large", "", CCPopBox::kPlain, true},
        {"share and Cancel, large", "x", CCPopBox::kShare, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCPopBox* box = CCPopBox::create("分享奖励", message.c_str(), nullptr, c.secondButton, c.kind);
        ASSERT_NE(box, nullptr);
        box->setLarge(c.large);
        box->show();
        advance(0.4);
        CCSprite* panel = box->getPanel();
        int buttons = 0;
        int labels = 0;
        for (CCObject* child : *panel->getChildren()) {
            if (auto* label = dynamic_cast<CCLabelTTF*>(child)) {
                ++labels;
                EXPECT_TRUE(insideRim(label, panel, std::string(label->getString()).substr(0, 24).c_str()));
            } else if (auto* button = dynamic_cast<CCButton*>(child)) {
                ++buttons;
                EXPECT_TRUE(insideRim(button, panel, "button"));
            }
        }
        EXPECT_EQ(labels, 2);
        EXPECT_EQ(buttons, c.secondButton[0] ? 2 : 1);
        box->removeFromParentAndCleanup(true);
    }
}

} // namespace
