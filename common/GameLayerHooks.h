#pragma once
// What the screen framework asks of the game above it. The menus, the header
// and the root scene stand below the missions, the battle and the tutorial,
// yet have to ask them a few things (which tutorial step runs, whether a
// battle was left unfinished). The game layer answers by installing these
// hooks once at start (installGameLayerHooks() in the game library); a hook
// not installed answers as if no tutorial ran and no battle was saved.
// Main thread only.
#include <functional>

struct GameLayerHooks {
    // The tutorial's main step (8 or more: the tutorial is over).
    std::function<int()> tutorialMainStep;
    // The saved battle state: 0 nothing pending, 1 the mission was cleared,
    // 2 the mission was left in the middle, 3 a battle was in progress.
    std::function<int()> savedBattleState;
};

// The installed hooks (empty until the game layer installs them).
GameLayerHooks& gameLayerHooks();

// The answers, with the defaults for hooks not installed.
int gameTutorialMainStep();
int gameSavedBattleState();
