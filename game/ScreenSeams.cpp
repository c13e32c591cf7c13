#include "game/ScreenSeams.h"

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

ScreenSeams& screenSeams() {
    static ScreenSeams seams;
    static const bool registered = [] {
        ccRegisterWorldPurge("ScreenSeams", kCCPurgeGame, [] { screenSeams() = ScreenSeams(); });
        return true;
    }();
    (void)registered;
    return seams;
}

NavigatorView* seamBuyOfferPage(NavigatorViewGroup* group, int kind) {
    if (!screenSeams().buyOfferPage) {
        CCLOGERROR("screen seams: no purchase offer page installed");
        return nullptr;
    }
    return screenSeams().buyOfferPage(group, kind);
}

NavigatorView* seamSettingsPage(NavigatorViewGroup* group) {
    if (!screenSeams().settingsPage) {
        CCLOGERROR("screen seams: no settings page installed");
        return nullptr;
    }
    return screenSeams().settingsPage(group);
}

NavigatorView* seamWarehouseFullPage(NavigatorViewGroup* group) {
    if (!screenSeams().warehouseFullPage) {
        CCLOGERROR("screen seams: no warehouse-full page installed");
        return nullptr;
    }
    return screenSeams().warehouseFullPage(group);
}

bool seamShowWonCardDetail(int cardId, NavigatorView* page, CarddetialinfoDelegate* delegate) {
    if (!screenSeams().showWonCardDetail) {
        CCLOGERROR("screen seams: no card detail installed");
        return false;
    }
    return screenSeams().showWonCardDetail(cardId, page, delegate);
}

void seamPrepareBattleLesson() {
    if (screenSeams().prepareBattleLesson)
        screenSeams().prepareBattleLesson();
}
