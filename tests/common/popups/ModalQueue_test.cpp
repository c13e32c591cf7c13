// The modal queue on a manual clock: one box at a time, in order, each after
// the one before was closed by its button, and a box on screen when the scene
// is replaced back first on the new scene.
#include <gtest/gtest.h>

#include "common/popups/CPAlert.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCTransitionFade.h"
#include "tests/common/popups/PopupTestKit.h"

namespace {

using popuptest::Listener;

class ModalQueueGLTest : public popuptest::PopupGLTest {
protected:
    HLModelViewDisplayManager* manager() { return HLModelViewDisplayManager::sharedManager(); }
    // The message of the box on screen; "" when none is.
    std::string shownMessage() {
        CCNode* view = manager()->getCurrentModelView();
        if (!view || !view->getParent() || !view->getIsRunning())
            return "";
        for (const std::string& text : labelTexts(view))
            if (text.rfind("msg", 0) == 0)
                return text;
        return "?";
    }
    // Taps the first button of the box on screen.
    void pressFirstButton() {
        auto* view = static_cast<HLModelView*>(manager()->getCurrentModelView());
        ASSERT_NE(view, nullptr);
        tap(centreOf(static_cast<CCNode*>(view->getItems()->objectAtIndex(0))));
    }
};

TEST_F(ModalQueueGLTest, BoxesOfOneFrameComeUpOneAfterAnotherEachAfterTheButtonOfThePrevious) {
    showAlert("msg one");
    showAlert("msg two");
    EXPECT_EQ(shownMessage(), "");
    advance(0.04);
    EXPECT_EQ(shownMessage(), "") << "shown before its delay";
    advance(0.05);
    EXPECT_EQ(shownMessage(), "msg one");
    advance(2.0);
    EXPECT_EQ(shownMessage(), "msg one") << "the second must wait for the first one's button";
    EXPECT_EQ(manager()->queuedCount(), 2u);

    pressFirstButton();
    EXPECT_EQ(shownMessage(), "");
    advance(0.1);
    EXPECT_EQ(shownMessage(), "msg two");
    pressFirstButton();
    advance(0.1);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_EQ(manager()->queuedCount(), 0u);
    EXPECT_EQ(CPAlert::openAlertCount(), 0u);
}

TEST_F(ModalQueueGLTest, BoxesFromSeveralFramesKeepTheirOrder) {
    showAlert("msg 1");
    advance(0.02);
    showAlert("msg 2"); // while the first is scheduled, not yet shown
    advance(0.2);
    showAlert("msg 3"); // while the first is on screen
    advance(0.2);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        seen.push_back(shownMessage());
        pressFirstButton();
        advance(0.1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"msg 1", "msg 2", "msg 3"}));
    EXPECT_EQ(shownMessage(), "");
}

TEST_F(ModalQueueGLTest, ABoxOnScreenWhenTheSceneIsReplacedComesBackBeforeTheNextBox) {
    bool targetGone = false;
    auto* page = new Listener();
    page->destroyed = &targetGone;
    std::vector<std::string> calls;
    page->alsoLog = &calls;
    CPAlert* alert = CPAlert::create("msg old scene", "", CPAlert::kOneButton);
    alert->setTarget(page, menu_selector(Listener::onFirst));
    alert->show();
    advance(0.1);
    ASSERT_EQ(shownMessage(), "msg old scene");

    // The old scene goes, and with it the page that asked for the box.
    CCScene* next = CCScene::node();
    director->replaceScene(next);
    advance(0.1);
    page->release();
    EXPECT_FALSE(targetGone) << "the alert keeps its target while it lives";
    EXPECT_EQ(shownMessage(), "");

    showAlert("msg new scene");
    advance(0.1);
    EXPECT_EQ(shownMessage(), "msg old scene");
    EXPECT_EQ(manager()->getCurrentModelView()->getParent(), next);
    advance(0.3);
    pressFirstButton();
    EXPECT_EQ(calls, std::vector<std::string>{"first"}) << "called on a live target";
    EXPECT_TRUE(targetGone) << "released when the alert ended";
    advance(0.1);
    EXPECT_EQ(shownMessage(), "msg new scene");
}

TEST_F(ModalQueueGLTest, ABoxDueDuringASceneTransitionShowsOnTheSceneThatFollows) {
    CCScene* next = CCScene::node();
    director->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, next, ccc3(0, 0, 0)));
    advance(0.04);
    showAlert("msg during fade");
    advance(0.2);
    EXPECT_EQ(shownMessage(), "") << "would leave with the transition";
    advance(0.6);
    EXPECT_EQ(shownMessage(), "msg during fade");
    EXPECT_EQ(manager()->getCurrentModelView()->getParent(), next);
}

TEST_F(ModalQueueGLTest, NullViewsAndItemsAreIgnored) {
    manager()->addModelView(nullptr);
    EXPECT_EQ(manager()->queuedCount(), 0u);
    advance(0.1);
    EXPECT_EQ(manager()->getCurrentModelView(), nullptr);
    HLModelViewController::dismissCurrent(); // nothing on screen: nothing happens

    CPAlert* alert = CPAlert::create();
    alert->addMenuItem(nullptr);
    EXPECT_EQ(alert->getView()->getItems()->count(), 0u);
}

} // namespace
