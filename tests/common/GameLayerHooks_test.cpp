// What the game above installs into the screen framework lasts until the
// world resets: a second start of the game, or the next test, finds nothing
// of the old world's (whose objects may be gone by then).
#include "common/GameLayerHooks.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/AlertTutorial.h"
#include "engine/support/CCWorldReset.h"

namespace {

class StepTutorial : public AlertTutorial {
public:
    bool isStep(int, int) override { return true; }
    void nextSingleStep() override {}
    void onAlertCancelled() override {}
};

NavigatorView* noPage(NavigatorViewGroup*) {
    return nullptr;
}

TEST(GameLayerHooksTest, TheWorldResetForgetsWhatTheGameInstalled) {
    struct Seam {
        const char* name;
        std::function<void()> install;
        std::function<bool()> installed;
    };
    StepTutorial tutorial;
    const Seam seams[] = {
        {"game-layer hooks", [] { gameLayerHooks().tutorialMainStep = [] { return 3; }; },
         [] { return gameTutorialActive(); }},
        {"root page of a tab", [] { NavigatorViewGroup::setRootViewFactory(2, &noPage); },
         [] { return NavigatorViewGroup::getRootViewFactory(2) != nullptr; }},
        {"tutorial of the alert boxes", [&] { setAlertTutorial(&tutorial); },
         [] { return getAlertTutorial() != nullptr; }},
    };
    for (const Seam& seam : seams) {
        SCOPED_TRACE(seam.name);
        seam.install();
        ASSERT_TRUE(seam.installed());
        ccResetWorld();
        EXPECT_FALSE(seam.installed());
    }
}

} // namespace
