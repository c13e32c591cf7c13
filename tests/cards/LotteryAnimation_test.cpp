// The summon animation on a manual clock: the build-up after the start
// button, the skip that brings the first card earlier, taps through the
// cards (a tap during a reveal does nothing), the many-card summary and the
// way back to the menus; frames of the build-up, a reveal and a summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cards/LotteryAnimationBase.h"
#include "common/GameRandom.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCGLView.h"
#include "tests/support/GoldenImage.h"
#include "engine/director/CCScheduler.h"
#include "net/resources/ResourceUpdate.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCUserSettings.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchHold.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

class LotteryAnimationGLTest : public CardsScreenTest {
protected:
    // Cards drawn by the server: eleven from the eleven-card draw, or one.
    JSONNode drawnCards(bool eleven) {
        makePlayer();
        sql("UPDATE players SET gems = 100, bag_max = 200");
        const ActReply reply = act("gacha/get", eleven ? R"({"type":4})" : R"({"type":0})");
        EXPECT_EQ(reply.retData.find("status").asInt(), 0);
        takeLogin();
        return reply.retData.find("gotCard");
    }
    LotteryAnimationBase* showAnimation(int kind, const JSONNode& cards) {
        GameRandom::shared()->seed(7);
        show(LotteryAnimationBase::scene(kind, cards));
        auto* layer = dynamic_cast<LotteryAnimationBase*>(
            runningScene()->getChildren() ? runningScene()->getChildren()->objectAtIndex(0) : nullptr);
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // Design units of the 640 x 960 layer as scene points.
    static CCPoint design(float x, float y) { return CCPoint(x / 2, y / 2); }
    void tapStart() { tap(design(320, 558)); }
    void tapScreen() { tap(design(320, 700)); }
    // After the fade, new menus open on the summons tab.
    void expectMenusOnTheSummonsTab() {
        advance(GameScene::kFadeSeconds + 0.5);
        CCArray* children = runningScene()->getChildren();
        EXPECT_NE(children ? dynamic_cast<GameScene*>(children->objectAtIndex(0)) : nullptr, nullptr);
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabSummons);
    }
    // Runs until the current card's text is up and taps are taken again.
    void untilReady(LotteryAnimationBase* layer) {
        for (int i = 0; i < 300 && (layer->isBusy() || !layer->getTextPanel()); ++i)
            advance(kFrameSeconds);
    }
};

TEST_F(LotteryAnimationGLTest, BuildUpRevealsTheFirstCardAfterFourSeconds) {
    LotteryAnimationBase* layer = showAnimation(0, drawnCards(false));
    EXPECT_FALSE(layer->hasStarted());
    tapStart();
    EXPECT_TRUE(layer->hasStarted());
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), "effect 47.mp3"), sounds().end());
    advance(3.8);
    EXPECT_EQ(layer->getCardFrame(), nullptr) << "still building up";
    advance(0.3);
    EXPECT_NE(layer->getCardFrame(), nullptr);
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), "effect 59.mp3"), sounds().end());
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isDispatchEvents()) << "no taps during the reveal";
    untilReady(layer);
    EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->isDispatchEvents());
}

// Nothing to reveal: no animation is made, so none can stand without a card
// on an empty scene that takes no tap; each such list is said once.
TEST_F(LotteryAnimationGLTest, NothingToRevealMakesNoAnimation) {
    for (const char* cards : {"[]", "{}", "null", "\"x\"", "7"}) {
        SCOPED_TRACE(cards);
        const size_t before = log().count(CCLogLevel::Error, "no card to reveal");
        EXPECT_EQ(LotteryAnimationBase::scene(0, *JSONNode::parse(cards)), nullptr);
        EXPECT_EQ(log().count(CCLogLevel::Error, "no card to reveal"), before + 1);
    }
}

// The game ends mid-reveal while the waiting indicator shows and a fade
// runs: the next start has touches on, and nothing of the old world gives
// back a hold of the new one.
TEST_F(LotteryAnimationGLTest, AWorldResetMidRevealLeavesNoHoldBehind) {
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    LotteryAnimationBase* layer = showAnimation(0, drawnCards(false));
    tapStart();
    advance(4.1);
    ASSERT_NE(layer->getCardFrame(), nullptr);
    HLProgressHUD::shared()->show();
    GameScene::returnToMenus();
    ASSERT_EQ(dispatcher->getHoldCount(), 3);

    restartGame();
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    CCTouchHold fresh;
    fresh.take();
    advance(2.0); // whatever of the old world was still to go has gone
    EXPECT_EQ(dispatcher->getHoldCount(), 1);
    EXPECT_EQ(CCScheduler::sharedScheduler()->getTimeScale(), 1.0f);
}

// The animation replaces the menus at once; a tick after it is in, the
// texture cache has let go of the pictures only the menus showed.
TEST_F(LotteryAnimationGLTest, TheMenusTexturesGoOnceTheAnimationIsIn) {
    const JSONNode cards = drawnCards(false);
    showMenus(kNavigatorTabSummons);
    const std::string path = getResourcePath("gameover_glassbroken.png");
    CCSprite* picture = CCSprite::spriteWithFile(path.c_str());
    ASSERT_NE(picture, nullptr);
    runningScene()->addChild(picture);
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    GameScene::leave();
    EXPECT_EQ(textures->textureForKey(path.c_str()), picture->getTexture())
        << "shown until the animation replaces the menus";
    showAnimation(0, cards);
    advance(kFrameSeconds * 2);
    EXPECT_EQ(textures->textureForKey(path.c_str()), nullptr);
}

// Back to the menus, a picture the animation still shows through the fade
// stays the cache's: the menus show that same texture, not a second copy.
TEST_F(LotteryAnimationGLTest, BackToTheMenusNothingTheAnimationShowsIsLoadedTwice) {
    LotteryAnimationBase* layer = showAnimation(0, drawnCards(false));
    tapStart();
    advance(4.1);
    untilReady(layer);
    const std::string path = getResourcePath("public_main_bg_big.jpg");
    CCTexture2D* shown = CCTextureCache::sharedTextureCache()->textureForKey(path.c_str());
    ASSERT_NE(shown, nullptr) << "the card's frame shows a piece of it";
    shown->retain();
    tapScreen();
    expectMenusOnTheSummonsTab();
    auto* menus = dynamic_cast<GameScene*>(runningScene()->getChildren()->objectAtIndex(0));
    ASSERT_NE(menus, nullptr);
    auto* background =
        dynamic_cast<CCSprite*>(menus->getRootNode()->getChildByTag(GameScene::kBackgroundTag));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getTexture(), shown);
    shown->release();
}

TEST_F(LotteryAnimationGLTest, SkipOneSecondInRunsTheThreeSecondsLeftTenTimesFaster) {
    LotteryAnimationBase* skipped = showAnimation(2, drawnCards(false));
    tapStart();
    advance(1.0);
    tap(design(320, 120)); // the skip button
    EXPECT_EQ(CCScheduler::sharedScheduler()->getTimeScale(), LotteryAnimationBase::kSkipTimeScale);
    EXPECT_EQ(sounds().back(), "stop effects");
    advance(0.25);
    EXPECT_EQ(skipped->getCardFrame(), nullptr);
    advance(0.1);
    EXPECT_NE(skipped->getCardFrame(), nullptr);
    EXPECT_EQ(CCScheduler::sharedScheduler()->getTimeScale(), 1.0f) << "each reveal runs at normal speed";
}

TEST_F(LotteryAnimationGLTest, TapsGoThroughElevenCardsToTheSummaryAndBackToTheMenus) {
    LotteryAnimationBase* layer = showAnimation(3, drawnCards(true));
    ASSERT_EQ(layer->getCardCount(), 11);
    EXPECT_TRUE(layer->isManyCards());
    tapStart();
    advance(4.1);
    for (int card = 0; card < 11; ++card) {
        untilReady(layer);
        EXPECT_EQ(layer->getIndex(), card);
        tapScreen();
        tapScreen(); // a second tap during the next reveal does nothing
    }
    EXPECT_EQ(layer->getIndex(), 11);
    advance(1.1);
    ASSERT_TRUE(layer->isSummaryShown());
    ASSERT_EQ(layer->getThumbnails()->count(), 11u);
    for (unsigned i = 0; i < 11; ++i) {
        auto* thumbnail = static_cast<CCNode*>(layer->getThumbnails()->objectAtIndex(i));
        const CCPoint place = LotteryAnimationBase::summaryPlace(int(i), 11);
        EXPECT_FLOAT_EQ(thumbnail->getPositionInPixels().x, place.x) << i;
        EXPECT_FLOAT_EQ(thumbnail->getPositionInPixels().y, place.y) << i;
    }
    EXPECT_NE(findLabel("恭喜您获得11个超稀有幻兽"), nullptr);
    advance(0.6);
    tapScreen();
    expectMenusOnTheSummonsTab();
}

TEST_F(LotteryAnimationGLTest, ElevenCardsOfTheGoldKindHaveNoSummary) {
    LotteryAnimationBase* layer = showAnimation(2, drawnCards(true));
    EXPECT_FALSE(layer->isManyCards());
    tapStart();
    advance(4.1);
    for (int card = 0; card < 11; ++card) {
        untilReady(layer);
        tapScreen();
    }
    EXPECT_FALSE(layer->isSummaryShown());
    expectMenusOnTheSummonsTab();
}

TEST_F(LotteryAnimationGLTest, MoreCardsThanPlacesGetRowsOfTheirOwn) {
    for (int count : {11, 12, 18}) {
        std::set<std::pair<float, float>> seen;
        for (int i = 0; i < count; ++i) {
            const CCPoint place = LotteryAnimationBase::summaryPlace(i, count);
            EXPECT_TRUE(seen.insert({place.x, place.y}).second)
                << count << " cards: place " << i << " taken twice";
            EXPECT_GT(place.y, 240) << "above the text panel";
            EXPECT_LE(place.y, 860);
        }
    }
}

TEST_F(LotteryAnimationGLTest, Frames) {
    LotteryAnimationBase* layer = showAnimation(3, drawnCards(true));
    tapStart();
    advance(2.3);
    EXPECT_TRUE(expectFrame("cards/summon_build_up"));
    advance(2.0);
    untilReady(layer);
    EXPECT_TRUE(expectFrame("cards/summon_reveal"));
    advance(1.0); // the NEW letters up over the card
    EXPECT_TRUE(expectFrame("cards/summon_new_letters"));
    for (int card = 0; card < 11; ++card) {
        untilReady(layer);
        tapScreen();
    }
    advance(1.6);
    EXPECT_TRUE(expectFrame("cards/summon_summary"));
}

// A run that draws a frame only for a picture taken (--fast) shows the same
// pictures as one that draws every frame: the summon's particles, bolts and
// fades come out the same, pixel for pixel, at each frame captured.
TEST_F(LotteryAnimationGLTest, PicturesTakenOnDemandAreThoseOfEveryFrameDrawing) {
    const JSONNode cards = drawnCards(false);
    const double shots[] = {0.5, 1.8, 1.7, 0.6}; // seconds before each picture, from the start tap
    auto pictures = [&](bool onDemand) {
        restartGame(); // each run from a fresh world
        CCDirector::sharedDirector()->setDrawsOnDemand(onDemand);
        showAnimation(2, cards);
        tapStart();
        std::vector<golden::Picture> taken;
        for (size_t i = 0; i < std::size(shots); ++i) {
            advance(shots[i]);
            const std::string file =
                cachesDir() + (onDemand ? "on-demand-" : "every-frame-") + std::to_string(i) + ".png";
            view()->captureNextFrame(file);
            advance(kFrameSeconds);
            EXPECT_FALSE(view()->isCapturePending()) << "the frame after the capture was asked for holds it";
            taken.emplace_back();
            EXPECT_TRUE(golden::readPNG(file, &taken.back())) << file;
        }
        return taken;
    };
    const std::vector<golden::Picture> everyFrame = pictures(false);
    const std::vector<golden::Picture> onDemand = pictures(true);
    for (size_t i = 0; i < std::size(shots); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(onDemand[i].width, 640);
        EXPECT_EQ(onDemand[i].height, 960);
        EXPECT_TRUE(onDemand[i].rgba == everyFrame[i].rgba) << "picture " << i << " differs";
    }
    EXPECT_FALSE(everyFrame[0].rgba == everyFrame[1].rgba) << "the pictures show the animation moving on";
}

} // namespace
