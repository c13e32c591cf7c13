/*
 * Lets game code open screens and read prices through replaceable functions held in one shared
 * table, so callers here need no include of the screens themselves. Each call looks up its entry
 * in the table, forwards its arguments unchanged and returns the entry's answer. An entry that is
 * empty gives null, 0 or false instead, so entries must be installed before the calls that need
 * them, and again after a world purge.
 */
#include "game/ScreenSeams.h"

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

ScreenSeams& screenSeams() {
    static ScreenSeams seams;
    // A static initialiser runs once per process, so the purge is registered on the first call and
    // not again on later ones.
    static const bool registered = [] {
        // The purge assigns a fresh table over the old one: references to the table stay valid,
        // but the functions installed in it are dropped.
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

// The 0 for an empty entry looks like a price of 0 to the caller; only the log tells them apart.
int seamBuyOfferPrice(int kind) {
    if (!screenSeams().buyOfferPrice) {
        CCLOGERROR("screen seams: no purchase offers installed");
        return 0;
    }
    return screenSeams().buyOfferPrice(kind);
}

namespace {

// Shared by the pages that need nothing but the group. Null comes back for an empty entry, and
// also when the installed function itself returns null; only the first is logged here.
NavigatorView* openPage(const std::function<NavigatorView*(NavigatorViewGroup*)>& seam, const char* name,
                        NavigatorViewGroup* group) {
    if (!seam) {
        CCLOGERROR("screen seams: no %s installed", name);
        return nullptr;
    }
    return seam(group);
}

} // namespace

NavigatorView* seamSettingsPage(NavigatorViewGroup* group) {
    return openPage(screenSeams().settingsPage, "settings page", group);
}

NavigatorView* seamGiftBoxPage(NavigatorViewGroup* group) {
    return openPage(screenSeams().giftBoxPage, "gift box", group);
}

NavigatorView* seamMessageBoardPage(NavigatorViewGroup* group) {
    return openPage(screenSeams().messageBoardPage, "message board", group);
}

NavigatorView* seamSocialHubPage(NavigatorViewGroup* group) {
    return openPage(screenSeams().socialHubPage, "social hub", group);
}

NavigatorView* seamWarehouseFullPage(NavigatorViewGroup* group) {
    return openPage(screenSeams().warehouseFullPage, "warehouse-full page", group);
}

// On false the delegate has not been passed on, so the caller should expect no callback from this
// call.
bool seamShowWonCardDetail(int cardId, NavigatorView* page, CarddetialinfoDelegate* delegate) {
    if (!screenSeams().showWonCardDetail) {
        CCLOGERROR("screen seams: no card detail installed");
        return false;
    }
    return screenSeams().showWonCardDetail(cardId, page, delegate);
}

void seamPrepareBattleLesson() {
    // An empty entry is skipped without a log line, unlike the other calls: the preparation is
    // optional.
    if (screenSeams().prepareBattleLesson)
        screenSeams().prepareBattleLesson();
}

// This function neither retains nor releases onMessage, on either path.
bool seamShowMessageCardOverview(NavigatorView* page, const JSONNode& card, const std::string& nickname,
                                 CCCallFunc* onMessage) {
    if (!screenSeams().showMessageCardOverview) {
        CCLOGERROR("screen seams: no card overview installed");
        return false;
    }
    return screenSeams().showMessageCardOverview(page, card, nickname, onMessage);
}

int seamSummonPrice(int drawType) {
    if (!screenSeams().summonPrice) {
        CCLOGERROR("screen seams: no summon configuration installed");
        return 0;
    }
    return screenSeams().summonPrice(drawType);
}

NavigatorView* seamCardCataloguePage(NavigatorViewGroup* group) {
    return openPage(screenSeams().cardCataloguePage, "card catalogue", group);
}

// Has its own check because openPage passes only the group, and this page also takes a receiver.
NavigatorView* seamReferrerPage(NavigatorViewGroup* group, CurlHttpDelegate* receiver) {
    if (!screenSeams().referrerPage) {
        CCLOGERROR("screen seams: no referrer page installed");
        return nullptr;
    }
    return screenSeams().referrerPage(group, receiver);
}

// Can be null, so check the scene before running it.
CCScene* seamStartScreenScene() {
    if (!screenSeams().startScreenScene) {
        CCLOGERROR("screen seams: no start screen installed");
        return nullptr;
    }
    return screenSeams().startScreenScene();
}

CCNode* seamInvitationBar() {
    if (!screenSeams().invitationBar) {
        CCLOGERROR("screen seams: no invitation bar installed");
        return nullptr;
    }
    return screenSeams().invitationBar();
}
