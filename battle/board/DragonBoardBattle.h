#pragma once
// DragonBoardBattle: the board's DBoardBattle over the battle layer (Dragon):
// its gem, combo and effect layers and absent-element list, the team that
// takes the cleared groups and combos, the combat step, the enemies' element
// arrows and the freeze clock.
//
// attach() builds the board's nodes in the battle layer's root (the board node
// with its 30 tiles and the gem layer at (3, -2)), hands the link to the board
// logic and lets the enemy row's freeze reach the board's free-move period.
// One link for the process (it holds nothing; every call asks the battle layer
// singleton). Main thread only.
#include "battle/board/DBoardBattle.h"

class Dragon;

class DragonBoardBattle : public DBoardBattle {
public:
    // Node tags (and z orders) of the board in the battle layer's root.
    enum { kTagBoard = 9, kTagTiles = 10, kTagGemLayer = 11 };

    static DragonBoardBattle* shared();
    // The board's nodes in dragon's root (once), the link handed to the board
    // logic and the freeze handler installed.
    static void attach(Dragon* dragon);

    CCNode* gemLayer() override;
    CCNode* comboLayer() override;
    CCNode* effectLayer() override;
    CCArray* absentElements() override;
    void reportGroup(int type, int size, float delay, const CCPoint& from) override;
    void addComboBonus() override;
    bool applyClassElementBonus() override;
    void resolveTurn() override;
    void showElementHints(int type) override;
    void hideElementHints(int type) override;
    void showFreezeClock(float seconds, CCNode* node) override;
};
