#include "app/wiring/TutorialScreensInstall.h"

#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "battle/tutorial/TutorialHomePage.h"
#include "cards/LotteryView.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"

void installTutorialScreens() {
    LotteryView::setTutorialAlertFactory(&NoviceAlertNavigateView::createForSummons);
    TutorialHomePage::registerRootPage();
}

void uninstallTutorialScreens() {
    LotteryView::setTutorialAlertFactory(nullptr);
    if (NavigatorViewGroup::getRootViewFactory(kNavigatorTabHome) == &TutorialHomePage::createRootPage)
        NavigatorViewGroup::setRootViewFactory(kNavigatorTabHome, nullptr);
}
