#pragma once
// The game's wiring, installed once at launch: the game's answers to what the
// screen framework asks (common/GameLayerHooks.h: the tutorial's step and
// its saved steps from Novice, the saved battle state, the mission to resume
// and the saved task result from the MissionManager, the battle scene), the
// missions tab's root page, the card screens' hooks and the seams between the
// screen folders (game/ScreenSeams.h). Tests of the menus and screens call it
// before they build them. Installing twice changes nothing.
void installGameLayerHooks();
