#pragma once
// TutorialHomePage: the home tab's root page until the home page itself is
// built. It shows nothing of its own; it makes the home page's two tutorial
// calls while it builds: a new player (step (0,0)) gets the element hints
// switched on and the welcome box 1.6 s later, which starts the tutorial.
//
// registerRootPage() installs it as tab 0's root page only when no other
// page is registered there, so the real home page wins once it exists.
// Ownership: an ordinary page of the home tab's stack. Main thread only.
#include "common/pages/NavigatorView.h"

class TutorialHomePage : public NavigatorView {
public:
    // The delay from the page's build to the welcome box.
    static constexpr float kWelcomeDelay = 1.6f;

    static NavigatorView* createRootPage(NavigatorViewGroup* group);
    static void registerRootPage();

    void buildContent() override;

private:
    TutorialHomePage() = default;
};
