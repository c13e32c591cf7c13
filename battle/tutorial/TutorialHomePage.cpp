/*
 * Registers a factory for the home tab's root page; building that page's content checks for a
 * first start and schedules the tutorial's advance.
 */
#include "battle/tutorial/TutorialHomePage.h"

#include "game/tutorial/Novice.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"

NavigatorView* TutorialHomePage::createRootPage(NavigatorViewGroup* group) {
    auto* page = new TutorialHomePage();
    // The page is not autoreleased yet, so a failed init must delete it directly.
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void TutorialHomePage::registerRootPage() {
    if (!NavigatorViewGroup::getRootViewFactory(kNavigatorTabHome))
        NavigatorViewGroup::setRootViewFactory(kNavigatorTabHome, &TutorialHomePage::createRootPage);
}

void TutorialHomePage::buildContent() {
    Novice* novice = Novice::sharedNovice();
    if (novice->checkFirstStart())
        novice->scheduleAdvance(kWelcomeDelay);
}
