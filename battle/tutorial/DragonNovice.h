#pragma once
// DragonNovice: the battle side of the tutorial. The battle calls its hooks at
// fixed points of the turn flow unconditionally; outside the tutorial every hook
// is neutral. So far it answers the board's hooks, as outside the tutorial: no
// scripted board, no target check, nothing at the player's turn.
//
// One instance, made on first use and released by purge() (the battle's end
// and the world reset). Main thread only.
#include <string>

#include "engine/nodes/CCNode.h"

class DragonNovice : public CCNode {
public:
    static DragonNovice* shared();
    static void purge();

    // Whether the board is the tutorial's scripted one rather than a random or
    // saved board.
    bool isScriptedBoard() const { return false; }
    // The scripted board's layout text (30 digits, x-major); "" when none.
    std::string getInitialLayout() const { return ""; }
    // After a drag ended: true when the tutorial wants the move repeated (the
    // board then resolves nothing).
    bool checkBoardTarget() { return false; }
    // The player's turn began.
    void onPlayerTurn() {}

private:
    DragonNovice() = default;
};
