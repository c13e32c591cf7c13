/*
 * Drives the shared keypad dispatcher and checks its registrations by the delegate's retain count
 * and the handler count. The fixture's listener starts with one reference of its own, so anything
 * above one belongs to registrations. The dispatcher outlives a test, so teardown purges it, then
 * pops the pool and last gives up the listener's own reference.
 */
#include "engine/touch/CCKeypadDispatcher.h"

#include <gtest/gtest.h>

#include "engine/support/CCAutoreleasePool.h"
#include "engine/touch/CCKeypadDelegate.h"

namespace {

class KeyListener : public CCObject, public CCKeypadDelegate {};

class KeypadDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override {
        CCKeypadDispatcher::purgeSharedDispatcher();
        CCPoolManager::sharedPoolManager()->pop();
        listener->release();
    }
    void drainPool() {
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }
    KeyListener* listener = new KeyListener();
};

TEST_F(KeypadDispatcherTest, EachRegistrationHoldsTheDelegateUntilRemoved) {
    CCKeypadDispatcher* keypad = CCKeypadDispatcher::sharedDispatcher();
    keypad->addDelegate(listener);
    keypad->addDelegate(listener);
    keypad->addDelegate(nullptr);
    // One reference from new plus one for each of two registrations makes 3; the null delegate
    // adds no handler.
    EXPECT_EQ(listener->retainCount(), 3u);
    EXPECT_EQ(keypad->getHandlerCount(), 2u);

    keypad->removeDelegate(listener);
    drainPool(); // registrations are autoreleased
    EXPECT_EQ(listener->retainCount(), 2u);
    EXPECT_EQ(keypad->getHandlerCount(), 1u);

    KeyListener stranger;
    keypad->removeDelegate(&stranger);
    keypad->removeDelegate(nullptr);
    EXPECT_EQ(keypad->getHandlerCount(), 1u);

    // Purging lets go of what is still registered.
    CCKeypadDispatcher::purgeSharedDispatcher();
    EXPECT_EQ(listener->retainCount(), 1u);
}

} // namespace
