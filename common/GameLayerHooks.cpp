/*
 * Passes questions from the screen framework to functions the game layer has installed, and gives
 * a fixed answer where a hook is empty. All calls go through the one GameLayerHooks object behind
 * gameLayerHooks(), whose first use also registers its clearing at the world reset. The hook is
 * looked up on every call, so installing or clearing one takes effect at once.
 */
#include "common/GameLayerHooks.h"

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {
// The main step at which the tutorial counts as over.
constexpr int kTutorialOverMainStep = 8;
} // namespace

GameLayerHooks& gameLayerHooks() {
    static GameLayerHooks hooks;
    // The static's initialiser runs once, so the purge is registered once per process, however
    // often the hooks are cleared and installed again. The purge assigns an empty value to the
    // same object, so references to it stay valid.
    static bool registered = [] {
        // The game installs its hooks again when it starts again.
        ccRegisterWorldPurge("GameLayerHooks", kCCPurgeCommon, [] { gameLayerHooks() = GameLayerHooks(); });
        return true;
    }();
    (void)registered;
    return hooks;
}

// Without a hook the step is 8, so gameTutorialActive answers false; with one, step 7 is still
// active and 8 is not.
int gameTutorialMainStep() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.tutorialMainStep ? hooks.tutorialMainStep() : kTutorialOverMainStep;
}

bool gameTutorialActive() {
    return gameTutorialMainStep() < kTutorialOverMainStep;
}

int gameSavedBattleState() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.savedBattleState ? hooks.savedBattleState() : 0;
}

// The hook is tested before the call, as everywhere here, because calling an empty std::function
// throws.
bool gameBattleRunning() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.battleRunning && hooks.battleRunning();
}

void gameDiscardSavedBattle() {
    GameLayerHooks& hooks = gameLayerHooks();
    if (hooks.discardSavedBattle)
        hooks.discardSavedBattle();
}

void gameRestoreTutorialSteps() {
    const GameLayerHooks& hooks = gameLayerHooks();
    if (hooks.restoreTutorialSteps)
        hooks.restoreTutorialSteps();
}

MissionInfo* gameResumeSavedMission() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.resumeSavedMission ? hooks.resumeSavedMission() : nullptr;
}

bool gameBeginSentTaskAgain() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.beginSentTaskAgain && hooks.beginSentTaskAgain();
}

MissionInfo* gameCurrentMission() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.currentMission ? hooks.currentMission() : nullptr;
}

bool gameHasSavedTaskResult() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.hasSavedTaskResult && hooks.hasSavedTaskResult();
}

JSONNode gameLoadUserInfoBefore() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.loadUserInfoBefore ? hooks.loadUserInfoBefore() : JSONNode::object();
}

void gameSaveUserInfoAfter(const JSONNode& record) {
    const GameLayerHooks& hooks = gameLayerHooks();
    if (hooks.saveUserInfoAfter)
        hooks.saveUserInfoAfter(record);
}

// Unlike the plain questions, a missing scene is logged, since the player would otherwise see
// nothing happen and no trace would remain. Callers have to handle null, which an installed hook
// may return as well.
CCScene* gameBattleScene(MissionInfo* mission) {
    const GameLayerHooks& hooks = gameLayerHooks();
    if (!hooks.battleScene) {
        CCLOGERROR("GameLayerHooks: no battle scene is registered; the battle cannot start");
        return nullptr;
    }
    return hooks.battleScene(mission);
}

NavigatorDetailView* gameTaskResultView(MissionInfo* mission, NavigatorView* page) {
    const GameLayerHooks& hooks = gameLayerHooks();
    if (!hooks.taskResultView) {
        CCLOGERROR("GameLayerHooks: no task result view is registered; the saved result is not shown");
        return nullptr;
    }
    return hooks.taskResultView(mission, page);
}
