#pragma once
// DCombatInfo: how one turn went. Posted as the object of "UpdateRound" and
// handed to the battle layer, which times the next step from it.
#include "engine/support/CCObject.h"

class DCombatInfo : public CCObject {
public:
    // Autoreleased.
    static DCombatInfo* create(int attackCount, bool healing, int enemyAttackCount);

    // Attacks the team made (one per troop hit that found a target).
    int attackCount = 0;
    // The team's recover troop (its HP bar) took part.
    bool healing = false;
    // Living enemies whose attack is due.
    int enemyAttackCount = 0;
};
