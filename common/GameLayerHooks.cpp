#include "common/GameLayerHooks.h"

namespace {
// The main step at which the tutorial counts as over.
constexpr int kTutorialOverMainStep = 8;
} // namespace

GameLayerHooks& gameLayerHooks() {
    static GameLayerHooks hooks;
    return hooks;
}

int gameTutorialMainStep() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.tutorialMainStep ? hooks.tutorialMainStep() : kTutorialOverMainStep;
}

int gameSavedBattleState() {
    const GameLayerHooks& hooks = gameLayerHooks();
    return hooks.savedBattleState ? hooks.savedBattleState() : 0;
}
