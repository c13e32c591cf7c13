/*
 * Fills the shared hook table with functions that forward to the tutorial, battle and mission
 * code, then registers the result view, the root pages and the card screen hooks. The lambdas
 * capture nothing and look up their singleton at each call, so none of them holds a pointer that a
 * purge could leave stale.
 */
#include "battle/GameLayerHooksInstall.h"

#include "battle/Dragon.h"
#include "battle/tutorial/Novice.h"
#include "cards/CardScreenHooks.h"
#include "common/GameLayerHooks.h"
#include "missions/MissionManager.h"
#include "missions/TaskCompletedView.h"
#include "missions/Taskgroup.h"
#include "screens/StoreScene.h"

void installGameLayerHooks() {
    GameLayerHooks& hooks = gameLayerHooks();
    hooks.tutorialMainStep = [] { return Novice::sharedNovice()->getMainStep(); };
    hooks.savedBattleState = [] { return Dragon::getSavedState(); };
    hooks.restoreTutorialSteps = [] { Novice::sharedNovice()->loadLocal(); };
    // State, board layout and mission are dropped together, so that no part of the old battle
    // outlives the others.
    hooks.discardSavedBattle = [] {
        Dragon::setSavedState(0);
        Dragon::clearBoardLayout();
        MissionManager::sharedManager()->endCurrentMission();
    };
    hooks.resumeSavedMission = [] { return MissionManager::sharedManager()->resumeSavedMission(); };
    hooks.currentMission = [] { return MissionManager::sharedManager()->getCurrentMission(); };
    hooks.hasSavedTaskResult = [] { return MissionManager::hasSavedResult(); };
    hooks.loadUserInfoBefore = [] { return MissionManager::loadUserInfoBefore(); };
    hooks.saveUserInfoAfter = [](const JSONNode& record) { MissionManager::saveUserInfoAfter(record); };
    hooks.battleScene = [](MissionInfo* mission) { return Dragon::scene(mission); };
    TaskCompletedView::registerResultViewHook();
    Taskgroup::registerRootPage();
    StoreScene::registerRootPage();
    installCardScreenHooks();
}
