// The frame animation on a sprite: which frame shows as time passes, the
// earlier picture put back (or not) at the end, and the reverse.
#include "engine/actions/CCAnimate.h"

#include <gtest/gtest.h>

#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

class CCAnimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCPoolManager::sharedPoolManager()->push();
        // Frames told apart by their x; the sprite starts on a picture of its own.
        for (float x : {10.f, 20.f, 30.f})
            animation->addFrame(CCSpriteFrame::frameWithTexture(nullptr, CCRect(x, 0, 8, 8)));
        sprite->retain();
        animation->retain();
    }
    void TearDown() override {
        sprite->release();
        animation->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    float shownX() const { return sprite->getTextureRect().origin.x; }

    // Starts the action on the sprite and steps it by dt until done; the x
    // shown after each step.
    std::vector<float> play(CCActionInterval* action, float dt) {
        std::vector<float> shown;
        action->startWithTarget(sprite);
        while (!action->isDone()) {
            action->step(dt);
            shown.push_back(shownX());
        }
        action->stop();
        return shown;
    }

    CCSprite* sprite = CCSprite::spriteWithTexture(nullptr, CCRect(99, 0, 8, 8));
    CCAnimation* animation = CCAnimation::animationWithFrames(nullptr, 0.1f);
};

TEST_F(CCAnimateTest, EachFrameShowsForItsShareAndTheEarlierPictureComesBack) {
    CCAnimate* animate = CCAnimate::actionWithAnimation(animation);
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    // The first step shows frame 0; 0.15 s per step after it.
    EXPECT_EQ(play(animate, 0.15f), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(shownX(), 99.f);

    CCAnimate* keep = CCAnimate::actionWithDuration(0.3f, animation, false);
    play(keep, 0.1f);
    EXPECT_EQ(shownX(), 30.f);
}

TEST_F(CCAnimateTest, TheReversePlaysTheFramesBackwards) {
    CCAnimate* animate = CCAnimate::actionWithDuration(0.3f, animation, true);
    CCActionInterval* reverse = animate->reverse();
    ASSERT_NE(reverse, nullptr);
    EXPECT_FLOAT_EQ(reverse->getDuration(), 0.3f);
    EXPECT_EQ(play(reverse, 0.15f), (std::vector<float>{30, 20, 10}));
    EXPECT_EQ(shownX(), 99.f);

    CCAnimate* copy = static_cast<CCAnimate*>(animate->copy());
    EXPECT_EQ(copy->getAnimation(), animation);
    EXPECT_EQ(play(copy, 0.15f), (std::vector<float>{10, 20, 30}));
    copy->release();
}

TEST_F(CCAnimateTest, NothingToAnimateChangesNothing) {
    EXPECT_EQ(CCAnimate::actionWithAnimation(nullptr), nullptr);
    CCAnimate* empty = CCAnimate::actionWithDuration(0.2f, CCAnimation::animation(), true);
    EXPECT_EQ(play(empty, 0.1f), (std::vector<float>{99, 99, 99}));

    // A target that is not a sprite is left alone.
    CCNode* node = CCNode::node();
    CCAnimate* animate = CCAnimate::actionWithAnimation(animation);
    animate->startWithTarget(node);
    animate->step(0);
    animate->step(1);
    animate->stop();
    EXPECT_TRUE(animate->isDone());
}

} // namespace
