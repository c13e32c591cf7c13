#pragma once
// DBoardBattle: what the gem board needs of the battle around it: the layers it
// draws into, the team that receives its groups and combos, the turn's combat
// step, the enemies' element hints and the freeze clock. The battle layer
// implements it (a test harness may too) and hands it to the board with
// DItemLogicManager::setBattle; the board never owns it.
#include "engine/support/CCGeometry.h"

class CCArray;
class CCNode;

class DBoardBattle {
public:
    virtual ~DBoardBattle() = default;

    // The gems, tagged by cell (y * 100 + x).
    virtual CCNode* gemLayer() = 0;
    // The combo labels, tagged by combo index.
    virtual CCNode* comboLayer() = 0;
    // The dragged-gem display, flying dots and the freeze clock.
    virtual CCNode* effectLayer() = 0;
    // The elements ("0".."4", CCString) no troop of the team has; the tutorial's
    // random gems avoid them. Null: every type may come.
    virtual CCArray* absentElements() { return nullptr; }

    // A cleared group of `size` gems of `type`, reported at a gem whose centre
    // (battle-layer space) is `from`: every team member of that element takes
    // it (its attack lands after delay + 0.31 s) and a white dot flies to it
    // in 0.31 s after `delay`.
    virtual void reportGroup(int type, int size, float delay, const CCPoint& from) = 0;
    // One combo label popped: every member of the team takes its combo bonus.
    virtual void addComboBonus() = 0;
    // The last label is gone: members with a class-element bonus take it;
    // true when any did (the combat step then waits 0.46 s for its show).
    virtual bool applyClassElementBonus() = 0;
    // The move is resolved: the turn's combat step.
    virtual void resolveTurn() = 0;
    // The dragged gem's element arrows over the enemies (the caller checks the
    // player's switch and that the gem is no heart).
    virtual void showElementHints(int type) = 0;
    virtual void hideElementHints(int type) = 0;
    // The freeze clock of a free-move period, shown in node for seconds.
    virtual void showFreezeClock(float seconds, CCNode* node) = 0;
};
