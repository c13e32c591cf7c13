#pragma once
// Installs the game layer's answers to what the screen framework asks
// (common/GameLayerHooks.h): the tutorial's step and its saved steps from
// Novice, the saved battle state from Dragon, the mission to resume and the
// saved task result from the MissionManager; and it registers the missions
// tab's root page. The game calls it once at start;
// tests of the menus call it before they build them. Installing twice changes
// nothing.
void installGameLayerHooks();
