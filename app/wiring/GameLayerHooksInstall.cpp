/*
 * Connects the screen framework and the screen folders to the game's own classes by filling two
 * shared tables of callbacks. installGameLayerHooks fills the first table, lets several pages
 * register themselves, then has installScreenSeams and, through it, installSocialSeams fill the
 * second. The callbacks capture nothing and look their singletons up when they run, so installing
 * builds no page and reads no saved state through them.
 */
#include "app/wiring/GameLayerHooksInstall.h"

#include <string>

#include "battle/Dragon.h"
#include "battle/tutorial/DragonNovice.h"
#include "cards/CardOverview.h"
#include "cards/CardScreenHooks.h"
#include "cards/Carddetialinfo.h"
#include "cards/Cardfull.h"
#include "cards/Cardguide.h"
#include "cards/LotteryManager.h"
#include "common/GameLayerHooks.h"
#include "common/SaturateToInt.h"
#include "game/ScreenSeams.h"
#include "game/battle/SavedBattle.h"
#include "game/missions/BegunTaskAgain.h"
#include "game/missions/MissionManager.h"
#include "game/tutorial/Novice.h"
#include "missions/pages/Taskgroup.h"
#include "missions/result/TaskCompletedView.h"
#include "screens/BuyOtherScene.h"
#include "screens/HomeLayer.h"
#include "screens/SceneMenu_4.h"
#include "screens/SettingsLayer.h"
#include "screens/StoreScene.h"
#include "social/DetailButtonsBar.h"
#include "social/LeaveNoteView.h"
#include "social/ReferrerLayer.h"
#include "social/SocialMainView.h"
#include "social/SystemGiftView.h"

namespace {

void installSocialSeams() {
    ScreenSeams& seams = screenSeams();
    // The stated return type turns the page into a plain NavigatorView, so the asking screen need
    // not know the concrete class.
    seams.socialHubPage = [](NavigatorViewGroup* group) -> NavigatorView* {
        return SocialMainView::create(group);
    };
    // Gives false when no overview could be made, so the caller can tell that nothing was shown.
    // The callback comes last here but before the nickname in createWithJSON.
    seams.showMessageCardOverview = [](NavigatorView* page, const JSONNode& card, const std::string& nickname,
                                       CCCallFunc* onMessage) {
        CardOverview* overview = CardOverview::createWithJSON(page, card, onMessage, nickname.c_str(), true);
        if (!overview)
            return false;
        overview->show();
        return true;
    };
}

void installScreenSeams() {
    ScreenSeams& seams = screenSeams();
    // The page and the price below read the same configuredOffer(kind), so a price shown elsewhere
    // agrees with the page it leads to.
    seams.buyOfferPage = [](NavigatorViewGroup* group, int kind) -> NavigatorView* {
        return BuyOtherScene::create(group, kind, BuyOtherScene::configuredOffer(kind));
    };
    seams.buyOfferPrice = [](int kind) {
        return saturateToInt(BuyOtherScene::price(BuyOtherScene::configuredOffer(kind)));
    };
    seams.settingsPage = [](NavigatorViewGroup* group) -> NavigatorView* {
        return SettingsLayer::create(group);
    };
    seams.warehouseFullPage = [](NavigatorViewGroup* group) -> NavigatorView* {
        return Cardfull::create(group);
    };
    // The card id is passed on as decimal text, 12 as "12". The delegate is set before show, so it
    // is in place once the detail is up; without a detail it is left alone and the caller gets
    // false.
    seams.showWonCardDetail = [](int cardId, NavigatorView* page, CarddetialinfoDelegate* delegate) {
        Carddetialinfo* detail = Carddetialinfo::createWithCardId(std::to_string(cardId), page, 1);
        if (!detail)
            return false;
        detail->setDelegate(delegate);
        detail->show();
        return true;
    };
    // Called only for what shared() does; its result is dropped.
    seams.prepareBattleLesson = [] { DragonNovice::shared(); };
    seams.giftBoxPage = [](NavigatorViewGroup* group) -> NavigatorView* {
        return SystemGiftView::create(group);
    };
    seams.messageBoardPage = [](NavigatorViewGroup* group) -> NavigatorView* {
        return LeaveNoteView::create(group);
    };
    installSocialSeams();
    seams.summonPrice = [](int drawType) {
        return LotteryManager::sharedManager()->getPriceForType(drawType);
    };
    seams.cardCataloguePage = [](NavigatorViewGroup* group) -> NavigatorView* {
        return Cardguide::create(group);
    };
    seams.invitationBar = []() -> CCNode* { return DetailButtonsBar::create(); };
    // The receiver is handed over only to a page that was made; a null page goes back to the
    // caller as null.
    seams.referrerPage = [](NavigatorViewGroup* group, CurlHttpDelegate* receiver) -> NavigatorView* {
        ReferrerLayer* page = ReferrerLayer::create(group);
        if (page)
            page->setReplyReceiver(receiver);
        return page;
    };
}

} // namespace

void installGameLayerHooks() {
    GameLayerHooks& hooks = gameLayerHooks();
    hooks.tutorialMainStep = [] { return Novice::sharedNovice()->getMainStep(); };
    hooks.savedBattleState = [] { return SavedBattle::getSavedState(); };
    hooks.restoreTutorialSteps = [] { Novice::sharedNovice()->loadLocal(); };
    // State, board layout and current mission are dropped together; leaving one out would let
    // savedBattleState or currentMission still report part of the discarded battle.
    hooks.discardSavedBattle = [] {
        SavedBattle::setSavedState(0);
        SavedBattle::clearBoardLayout();
        MissionManager::sharedManager()->endCurrentMission();
    };
    hooks.resumeSavedMission = [] { return MissionManager::sharedManager()->resumeSavedMission(); };
    hooks.currentMission = [] { return MissionManager::sharedManager()->getCurrentMission(); };
    hooks.beginSentTaskAgain = [] { return BegunTaskAgain::ask(); };
    hooks.hasSavedTaskResult = [] { return MissionManager::hasSavedResult(); };
    hooks.loadUserInfoBefore = [] { return MissionManager::loadUserInfoBefore(); };
    hooks.saveUserInfoAfter = [](const JSONNode& record) { MissionManager::saveUserInfoAfter(record); };
    hooks.battleScene = [](MissionInfo* mission) { return Dragon::scene(mission); };
    // Dragon answers whether there is no battle, so the result is turned round.
    hooks.battleRunning = [] { return !Dragon::noInstance(); };
    // These classes put in their own entries, so nothing is assigned here.
    TaskCompletedView::registerResultViewHook();
    Taskgroup::registerRootPage();
    StoreScene::registerRootPage();
    HomeLayer::registerRootPage();
    SceneMenu_4::registerRootPage();
    installCardScreenHooks();
    installScreenSeams();
}
