#include "app/wiring/TutorialScreensInstall.h"

#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "battle/tutorial/TutorialHomePage.h"
#include "cards/CardMenu.h"
#include "cards/LotteryView.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"

void installTutorialScreens() {
    LotteryView::setTutorialAlertFactory(&NoviceAlertNavigateView::createForSummons);
    CardMenu::setTutorialAlertFactory([](NavigatorViewGroup* group, int type) -> NavigatorView* {
        return NoviceAlertNavigateView::create(group, type);
    });
    TutorialHomePage::registerRootPage();
}

void uninstallTutorialScreens() {
    LotteryView::setTutorialAlertFactory(nullptr);
    CardMenu::setTutorialAlertFactory(nullptr);
    if (NavigatorViewGroup::getRootViewFactory(kNavigatorTabHome) == &TutorialHomePage::createRootPage)
        NavigatorViewGroup::setRootViewFactory(kNavigatorTabHome, nullptr);
}
