// The waiting indicator on a manual clock: how long it stays up after hide,
// touches off while it is up (and while a transition still holds them), its
// jumping letters and blinking dots, and hide, remove and show in any order.
#include <gtest/gtest.h>

#include <memory>

#include "common/popups/HLModelView.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCSprite_Wave.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/layers/CCTransitionFade.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchHold.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

using popuptest::Listener;

class HLProgressHUDGLTest : public popuptest::PopupGLTest {
protected:
    HLProgressHUD* hud() { return HLProgressHUD::shared(); }
    static bool touchesOn() { return CCTouchDispatcher::sharedDispatcher()->isDispatchEvents(); }
    static int holds() { return CCTouchDispatcher::sharedDispatcher()->getHoldCount(); }
    // A fade of `seconds` from the running scene to a new one.
    CCScene* fadeToNewScene(float seconds) {
        CCScene* next = CCScene::node();
        director->replaceScene(CCTransitionFade::transitionWithDuration(seconds, next, ccc3(0, 0, 0)));
        return next;
    }
    float viewScale() { return hud()->getView()->getScale(); }
    CCSprite_Wave* wave() {
        for (CCObject* child : *hud()->getBox()->getChildren())
            if (auto* w = dynamic_cast<CCSprite_Wave*>(child))
                return w;
        return nullptr;
    }
    std::vector<CCNode*> dots() {
        std::vector<CCNode*> found;
        CCSpriteFrame* dot =
            CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("loading_text_Point.png");
        for (CCObject* child : *hud()->getBox()->getChildren())
            if (auto* sprite = dynamic_cast<CCSprite*>(child);
                sprite && !dynamic_cast<CCLabelTTF*>(child) && dot && sprite->isFrameDisplayed(dot))
                found.push_back(sprite);
        return found;
    }
    // Moves the clock to `fraction` of a second past a whole second.
    void alignClock(double fraction) {
        cc_timeval now;
        clock.now(&now);
        double into = now.tv_usec / 1e6;
        advance((into <= fraction ? fraction - into : 1.0 - into + fraction));
    }
};

TEST_F(HLProgressHUDGLTest, HideKeepsTheBoxToTheEndOfTheSecondItWasShownIn) {
    struct Case {
        const char* name;
        double showAt; // fraction of a second
        double replyAfter;
        double shrinkStartsAfter; // after hide
    };
    const Case cases[] = {
        {"reply 0.2 s later, same second", 0.1, 0.2, 1.0},
        {"reply 0.2 s later, across a whole second", 0.9, 0.2, 0.0},
        {"reply after 5 s", 0.3, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alignClock(c.showAt);
        hud()->show();
        EXPECT_FALSE(touchesOn());
        advance(c.replyAfter);
        hud()->hide();
        if (c.shrinkStartsAfter > 0) {
            advance(c.shrinkStartsAfter - 0.05);
            EXPECT_FLOAT_EQ(viewScale(), 1.f) << "still whole before the second ends";
            advance(0.05);
        }
        advance(0.25);
        EXPECT_LT(viewScale(), 0.95f) << "shrinking";
        EXPECT_TRUE(hud()->isUp());
        EXPECT_FALSE(touchesOn());
        advance(0.15);
        EXPECT_FALSE(hud()->isUp()) << "removed after the 0.3 s shrink";
        EXPECT_TRUE(touchesOn());
    }
}

TEST_F(HLProgressHUDGLTest, TapsDoNothingWhileItIsUp) {
    Listener page;
    auto* face = CCSprite::spriteWithFile(getResourcePath("btn_300X84_green.png").c_str());
    scene->addChild(CCMenu::menuWithItem(
        CCMenuItemSprite::itemFromNormalSprite(face, nullptr, &page, menu_selector(Listener::onFirst))));
    advance(0.1);
    hud()->show();
    advance(0.5);
    tap(CCPoint(160, 240)); // the menu button under the box
    tap(CCPoint(10, 10));
    EXPECT_TRUE(page.calls.empty());
    hud()->hide();
    advance(1.5);
    tap(CCPoint(160, 240));
    EXPECT_EQ(page.calls, std::vector<std::string>{"first"}) << "touches back after";
}

TEST_F(HLProgressHUDGLTest, HideAndRemoveAreSafeInAnyOrderAndWithoutAShow) {
    CCTouchHold sheet; // another owner keeps touches off
    sheet.take();
    hud()->hide();
    EXPECT_FALSE(hud()->isUp());
    advance(0.4);
    EXPECT_FALSE(touchesOn()) << "the removal gives back no hold it never took";
    sheet.release();
    EXPECT_TRUE(touchesOn());

    hud()->remove();
    hud()->remove();
    hud()->hide();
    hud()->hide();
    hud()->remove();
    hud()->show();
    hud()->remove();
    hud()->hide();
    advance(1.5);
    EXPECT_FALSE(hud()->isUp());
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(hud()->getView()->numberOfRunningActions(), 0u);
}

TEST_F(HLProgressHUDGLTest, ShowWhileClosingStartsOver) {
    hud()->show();
    advance(3.0);
    hud()->hide();
    advance(0.25);
    ASSERT_LT(viewScale(), 0.95f);
    hud()->show();
    EXPECT_FALSE(touchesOn());
    advance(0.4);
    EXPECT_FLOAT_EQ(viewScale(), 1.f);
    advance(2.0);
    EXPECT_TRUE(hud()->isUp()) << "the earlier removal was cancelled";
    EXPECT_FALSE(touchesOn());
}

// The indicator and a scene transition each hold touches: neither ending
// turns them on while the other still needs them off.
TEST_F(HLProgressHUDGLTest, IndicatorAndTransitionEachKeepTouchesOffUntilBothEnd) {
    // Hidden during a transition's fade: the fade still holds.
    hud()->show();
    advance(1.5);
    CCScene* faded = fadeToNewScene(3.0f);
    hud()->hide();
    advance(0.5);
    EXPECT_FALSE(hud()->isUp());
    EXPECT_FALSE(touchesOn()) << "the fade still runs";
    advance(3.0);
    ASSERT_EQ(director->getRunningScene(), faded);
    EXPECT_TRUE(touchesOn());

    // A fade ending under a showing indicator: the indicator still holds, so
    // no tap reaches the new page before the reply.
    hud()->show();
    Listener page;
    auto* face = CCSprite::spriteWithFile(getResourcePath("btn_300X84_green.png").c_str());
    CCScene* next = fadeToNewScene(0.2f);
    next->addChild(CCMenu::menuWithItem(
        CCMenuItemSprite::itemFromNormalSprite(face, nullptr, &page, menu_selector(Listener::onFirst))));
    advance(0.5);
    ASSERT_EQ(director->getRunningScene(), next);
    EXPECT_FALSE(touchesOn());
    tap(CCPoint(160, 240));
    EXPECT_TRUE(page.calls.empty());
    hud()->hide();
    advance(1.5);
    EXPECT_TRUE(touchesOn());
    tap(CCPoint(160, 240));
    EXPECT_EQ(page.calls, std::vector<std::string>{"first"});
}

// Two requests share the one indicator: it takes one hold, and the first
// hide ends it.
TEST_F(HLProgressHUDGLTest, NestedShowsTakeOneHoldThatTheFirstHideGivesBack) {
    hud()->show();
    advance(0.3);
    hud()->show();
    EXPECT_EQ(holds(), 1);
    hud()->hide();
    advance(1.5);
    EXPECT_FALSE(hud()->isUp());
    EXPECT_EQ(holds(), 0);
    hud()->hide(); // the second request's reply
    advance(1.5);
    EXPECT_EQ(holds(), 0);
    EXPECT_TRUE(touchesOn());
}

// Owners that may go while their request runs each hold the indicator with a
// wait of their own: one going takes down only its own part, and the last
// one to let go (by its reply or by going) closes it.
TEST_F(HLProgressHUDGLTest, EachWaitHoldsTheIndicatorUntilTheLastLetsGo) {
    auto page = std::make_unique<HLProgressHUD::Wait>();
    HLProgressHUD::Wait row;
    page->begin();
    advance(0.3);
    row.begin();
    row.begin(); // one owner, one hold
    EXPECT_EQ(hud()->getWaitCount(), 2);
    EXPECT_EQ(holds(), 1);
    page.reset(); // the page goes before its reply
    advance(1.5);
    EXPECT_TRUE(hud()->isUp()) << "the row still waits";
    EXPECT_FALSE(touchesOn());
    row.end();
    row.end();
    advance(1.5);
    EXPECT_FALSE(hud()->isUp());
    EXPECT_EQ(hud()->getWaitCount(), 0);
    EXPECT_TRUE(touchesOn());

    // show's own use and a wait: hide leaves it to the wait, and the other way round.
    HLProgressHUD::Wait owner;
    hud()->show();
    owner.begin();
    hud()->hide();
    advance(1.5);
    EXPECT_TRUE(hud()->isUp());
    owner.end();
    advance(1.5);
    EXPECT_FALSE(hud()->isUp());
    owner.begin();
    hud()->show();
    owner.end();
    advance(1.5);
    EXPECT_TRUE(hud()->isUp()) << "show's use still holds it";
    hud()->hide();
    advance(1.5);
    EXPECT_FALSE(hud()->isUp());
    EXPECT_TRUE(touchesOn());
}

TEST_F(HLProgressHUDGLTest, AWaitFromBeforeTheIndicatorWasDroppedLeavesTheNewOneAlone) {
    HLProgressHUD::Wait old;
    old.begin();
    HLProgressHUD::purgeShared();
    EXPECT_FALSE(old.isWaiting());
    hud()->show();
    old.end();
    advance(1.5);
    EXPECT_TRUE(hud()->isUp());
    EXPECT_EQ(hud()->getWaitCount(), 0);
    hud()->hide();
    advance(1.5);
    EXPECT_TRUE(touchesOn());
}

TEST_F(HLProgressHUDGLTest, TheBoxHoldsTheMessageSevenJumpingLettersAndThreeBlinkingDots) {
    hud()->show();
    ASSERT_NE(hud()->getMessageLabel(), nullptr);
    EXPECT_EQ(std::string(hud()->getMessageLabel()->getString()),
              "正在连接服务器,为了避免数据丢失,\n请移到信号较强的地方!");
    ASSERT_NE(wave(), nullptr);
    CCNode* letters = wave()->getInnerNode();
    ASSERT_EQ(letters->getChildrenCount(), 7u);
    ASSERT_EQ(dots().size(), 3u);

    auto lifted = [&](int i) { return letters->getChildByTag(i)->getPositionInPixels().y > 0.5f; };
    // Frame by frame for 1.7 s: when each letter leaves the ground and each
    // dot lights up or goes dark.
    const double frame = 1.0 / 30;
    std::vector<std::vector<double>> jumps(7), lightUps(3), darks(3);
    std::vector<bool> wasLifted(7, false), wasLit(3, false);
    for (int f = 1; f <= 51; ++f) {
        advance(frame);
        const double t = f * frame;
        for (int i = 0; i < 7; ++i) {
            if (lifted(i) && !wasLifted[i])
                jumps[i].push_back(t);
            wasLifted[i] = lifted(i);
        }
        for (int i = 0; i < 3; ++i) {
            bool lit = dots()[i]->getIsVisible();
            if (lit && !wasLit[i])
                lightUps[i].push_back(t);
            if (!lit && wasLit[i])
                darks[i].push_back(t);
            wasLit[i] = lit;
        }
    }
    const double slack = frame + 1e-6;
    // Letter i jumps 0.1 s after letter i - 1; the next wave starts when the
    // last letter has landed (0.8 s pulse + 6 steps of 0.1 s).
    ASSERT_EQ(jumps[0].size(), 2u);
    EXPECT_NEAR(jumps[0][1] - jumps[0][0], 1.4, slack);
    for (int i = 1; i < 7; ++i) {
        ASSERT_FALSE(jumps[i].empty()) << "letter " << i;
        EXPECT_NEAR(jumps[i][0] - jumps[0][0], 0.1 * i, slack) << "letter " << i;
    }
    // Dots light up left to right 0.2 s apart, all go dark at 0.6 s, and the
    // cycle starts over after 0.8 s.
    ASSERT_GE(lightUps[0].size(), 2u);
    EXPECT_NEAR(lightUps[0][1] - lightUps[0][0], 0.8, slack);
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(lightUps[i].empty() || darks[i].empty()) << "dot " << i;
        EXPECT_NEAR(lightUps[i][0] - lightUps[0][0], 0.2 * i, slack) << "dot " << i;
        EXPECT_NEAR(darks[i][0] - lightUps[0][0], 0.6, slack) << "dot " << i;
    }
}

TEST_F(HLProgressHUDGLTest, MissingArtStillBlocksAndHides) {
    std::filesystem::remove(folders.bundle("Loading.plist"));
    hud()->show();
    EXPECT_TRUE(hud()->isUp());
    EXPECT_NE(hud()->getMessageLabel(), nullptr);
    hud()->hide();
    advance(1.5);
    EXPECT_FALSE(hud()->isUp());
    EXPECT_TRUE(touchesOn());
}

TEST_F(HLProgressHUDGLTest, GoldenFrameMidWave) {
    hud()->show();
    advance(0.35);
    EXPECT_TRUE(golden::matches(drawFrame(), "popups/waiting_indicator_mid_wave"));
}

} // namespace
