/*
 * Checks when a layer's touch, keypad and accelerometer input is hooked up to the shared
 * dispatchers. The tests build a scene without a director and call onEnter and onExit by hand,
 * flipping the layer's switches before or during that span. After each step they ask the
 * dispatcher what it holds. The rule throughout is that a registration exists only while the layer
 * is both switched on and running.
 */
#include "engine/layers/CCLayer.h"

#include <gtest/gtest.h>

#include "engine/nodes/CCScene.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/touch/CCKeypadDispatcher.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchHandler.h"

namespace {

// A layer that wants single touches at a priority of its own.
class ButtonLayer : public CCLayer {
public:
    void registerWithTouchDispatcher() override {
        // Differs from the default registration in both handler type and priority (standard, 0),
        // so the test can tell that this override was used.
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -7, true);
    }
};

class LayerTest : public ::testing::Test {
protected:
    // Autoreleased scenes and layers live until this pool is popped, so the tests can keep raw
    // pointers without retaining them.
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override {
        // The dispatchers outlive a single test, so a delegate left behind by a test that stopped
        // early would show up in the next one. They are emptied before the pop, while the pooled
        // layers still exist.
        CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        CCKeypadDispatcher::purgeSharedDispatcher();
        CCPoolManager::sharedPoolManager()->pop();
    }
    CCTouchHandler* handlerOf(CCLayer* layer) {
        return CCTouchDispatcher::sharedDispatcher()->findHandler(layer);
    }
    unsigned int keypadCount() { return CCKeypadDispatcher::sharedDispatcher()->getHandlerCount(); }
};

TEST_F(LayerTest, ANewLayerIsPlacedByItsLowerLeftCornerWithInputOff) {
    CCLayer* layer = CCLayer::node();
    ASSERT_NE(layer, nullptr);
    // With this off, the 0.5 anchor does not shift the layer when it is positioned.
    EXPECT_FALSE(layer->getIsRelativeAnchorPoint());
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0.5f);
    EXPECT_FALSE(layer->getIsTouchEnabled());
    EXPECT_FALSE(layer->getIsAccelerometerEnabled());
    EXPECT_FALSE(layer->getIsKeypadEnabled());
    EXPECT_TRUE(layer->ccTouchBegan(nullptr, nullptr)); // a layer claims what it is offered
}

TEST_F(LayerTest, TouchInputRegistersWhileTheLayerRuns) {
    CCScene* scene = CCScene::node();
    CCLayer* early = CCLayer::node();
    ButtonLayer* button = new ButtonLayer();
    button->init();
    button->autorelease();

    // Switched on before running: registered when it enters.
    early->setIsTouchEnabled(true);
    scene->addChild(early);
    scene->addChild(button);
    // Adding to a scene that has not entered registers nothing, even with the switch on.
    EXPECT_EQ(handlerOf(early), nullptr);
    scene->onEnter();
    ASSERT_NE(handlerOf(early), nullptr);
    EXPECT_NE(dynamic_cast<CCStandardTouchHandler*>(handlerOf(early)), nullptr);
    EXPECT_EQ(handlerOf(early)->getPriority(), 0);

    // Switched on while running: registered at once, the layer's own way.
    button->setIsTouchEnabled(true);
    // A fatal check, because the next lines dereference the handler.
    ASSERT_NE(handlerOf(button), nullptr);
    EXPECT_EQ(handlerOf(button)->getPriority(), -7);
    EXPECT_NE(dynamic_cast<CCTargetedTouchHandler*>(handlerOf(button)), nullptr);

    // The same value again changes nothing; off while running unregisters.
    button->setIsTouchEnabled(true);
    button->setIsTouchEnabled(false);
    EXPECT_EQ(handlerOf(button), nullptr);

    // Leaving the stage unregisters, so the dispatcher lets the layer go.
    scene->onExit();
    EXPECT_EQ(handlerOf(early), nullptr);
    // The switch outlives the registration.
    EXPECT_TRUE(early->getIsTouchEnabled());
}

TEST_F(LayerTest, KeypadInputRegistersWhileTheLayerRuns) {
    CCScene* scene = CCScene::node();
    CCLayer* layer = CCLayer::node();
    scene->addChild(layer);
    layer->setIsKeypadEnabled(true);
    EXPECT_EQ(keypadCount(), 0u);
    scene->onEnter();
    EXPECT_EQ(keypadCount(), 1u);
    layer->setIsKeypadEnabled(true); // unchanged: not added twice
    EXPECT_EQ(keypadCount(), 1u);
    scene->onExit();
    EXPECT_EQ(keypadCount(), 0u);
    // Back on stage, so the removal below comes from the switch and not from leaving.
    scene->onEnter();
    layer->setIsKeypadEnabled(false);
    EXPECT_EQ(keypadCount(), 0u);
    scene->onExit();
}

TEST_F(LayerTest, TheRunningLayerWithTheAccelerometerOnReceivesItsSamples) {
    AccelerometerDispatcher* sensor = AccelerometerDispatcher::sharedAccelerometerDispather();
    CCScene* scene = CCScene::node();
    CCLayer* layer = CCLayer::node();
    scene->addChild(layer);
    layer->setIsAccelerometerEnabled(true);
    EXPECT_EQ(sensor->delegate_(), nullptr);
    scene->onEnter();
    EXPECT_EQ(sensor->delegate_(), layer);
    layer->setIsAccelerometerEnabled(false);
    EXPECT_EQ(sensor->delegate_(), nullptr);
    layer->setIsAccelerometerEnabled(true);
    EXPECT_EQ(sensor->delegate_(), layer);
    // Still switched on here, so it is the exit alone that clears the delegate.
    scene->onExit();
    EXPECT_EQ(sensor->delegate_(), nullptr);
}

} // namespace
