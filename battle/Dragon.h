#pragma once
// Dragon: the battle layer. For now only the saved battle state that the menus
// read at start-up: the user setting "kDragonState_US" (0 when absent):
// 3 a battle was in progress, 1 the mission was cleared, 2 the mission was left
// in the middle, 0 nothing pending; and whether a battle layer exists, which
// the pages that begin a mission ask before they act on a late reply.
#include "engine/layers/CCLayer.h"

class Dragon : public CCLayer {
public:
    static int getSavedState();
    // Writes the state and flushes the settings store at once.
    static void setSavedState(int state);

    // True while no battle layer exists (none is being built or shown).
    static bool noInstance();

    Dragon();
    ~Dragon() override;
};
