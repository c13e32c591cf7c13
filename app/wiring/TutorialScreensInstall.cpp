/*
 * Gives LotteryView and CardMenu the factories that build their tutorial alert pages; uninstalling
 * sets both to null, so a factory added to one function belongs in the other.
 */
#include "app/wiring/TutorialScreensInstall.h"

#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "cards/CardMenu.h"
#include "cards/LotteryView.h"

void installTutorialScreens() {
    LotteryView::setTutorialAlertFactory(&NoviceAlertNavigateView::createForSummons);
    CardMenu::setTutorialAlertFactory([](NavigatorViewGroup* group, int type) -> NavigatorView* {
        return NoviceAlertNavigateView::create(group, type);
    });
}

void uninstallTutorialScreens() {
    LotteryView::setTutorialAlertFactory(nullptr);
    CardMenu::setTutorialAlertFactory(nullptr);
}
