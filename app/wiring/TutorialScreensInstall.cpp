#include "app/wiring/TutorialScreensInstall.h"

#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "cards/LotteryView.h"

void installTutorialScreens() {
    LotteryView::setTutorialAlertFactory(&NoviceAlertNavigateView::createForSummons);
}

void uninstallTutorialScreens() {
    LotteryView::setTutorialAlertFactory(nullptr);
}
