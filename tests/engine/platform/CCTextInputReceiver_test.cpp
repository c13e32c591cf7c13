// The view's keyboard side, fed by the headless backend's injected keys.
#include "engine/platform/CCTextInputReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/platform/headless/CCHeadlessRunLoop.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/textinput/CCIMERouter.h"
#include "tests/support/TypedTextRecorder.h"

namespace {

TEST(TextInputReceiverTest, KeyboardOpensOnlyWhenNothingLiesOverTheView) {
    CCTextInputReceiver input;
    std::vector<bool> switches;
    input.setKeyboardSwitch([&](bool on) { switches.push_back(on); });

    input.addOverlay(); // a guide arrow over the game
    EXPECT_FALSE(input.becomeFirstResponder());
    input.removeOverlay();
    input.setUserInteractionEnabled(false);
    EXPECT_FALSE(input.becomeFirstResponder());
    input.setUserInteractionEnabled(true);
    input.setIMEKeyboardState(true);
    input.setIMEKeyboardState(true);
    EXPECT_TRUE(input.isFirstResponder());
    input.setReturnKeyType(4); // reopened so the keyboard takes it
    input.setIMEKeyboardState(false);
    input.setKeyboardType(2); // opens the keyboard again
    EXPECT_TRUE(input.isFirstResponder());
    EXPECT_EQ(input.returnKeyType(), 4);
    EXPECT_EQ(input.keyboardType(), 2);
    EXPECT_EQ(switches, (std::vector<bool>{true, false, true, false, true}));
}

TEST(TextInputReceiverTest, CompositionHoldsKeysBackUntilCommitted) {
    TypedTextRecorder field;
    ASSERT_TRUE(field.attachWithIME());
    CCTextInputReceiver input;
    input.keyText("lost"); // the keyboard is closed
    input.becomeFirstResponder();
    input.keyComposition("ni");
    input.keyBackspace(); // edits the composition, not the field
    input.keyEnter();
    input.keyComposition("ni hao");
    input.keyText("你好"); // the input method commits
    EXPECT_FALSE(input.hasMarkedText());
    input.keyBackspace();
    input.keyEnter();
    input.keyComposition("zai");
    input.unmarkText(); // committed as it stands
    EXPECT_EQ(field.log, (std::vector<std::string>{"你好", "<del>", "\n", "zai"}));
    field.detachWithIME();
}

// Injected keys reach the field through the view the director draws into, at
// the run loop's next turn, as a keyboard's would.
TEST(HeadlessRunLoopGLTest, InjectedKeysReachTheKeyboardHolderAtTheNextTurn) {
    std::string error;
    CCHeadlessGLView* view = CCHeadlessGLView::create(64, 64, 1.f, &error);
    ASSERT_NE(view, nullptr) << error;
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(view);
    CCManualClock clock;
    CCHeadlessRunLoop loop(&clock);
    loop.install();

    TypedTextRecorder field;
    ASSERT_TRUE(field.attachWithIME());
    loop.injectText("typed while the keyboard is closed");
    CCRunLoop::mainRunLoop()->runFor(0);
    view->setIMEKeyboardState(true);
    loop.injectText("a");
    loop.injectText("é");
    loop.injectBackspace();
    loop.injectEnter();
    EXPECT_TRUE(field.log.empty()) << "nothing before the loop turns";
    CCRunLoop::mainRunLoop()->runFor(0.1);
    EXPECT_EQ(field.log, (std::vector<std::string>{"a", "é", "<del>", "\n"}));

    field.detachWithIME();
    loop.uninstall();
    director->end();
    director->mainLoop();
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace
