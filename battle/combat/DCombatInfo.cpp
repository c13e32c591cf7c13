/*
 * Builds the turn's record, which DCombatManager creates with zero counts and fills as the turn is
 * resolved.
 */
#include "battle/combat/DCombatInfo.h"

DCombatInfo* DCombatInfo::create(int attackCount, bool healing, int enemyAttackCount) {
    DCombatInfo* info = new DCombatInfo();
    info->attackCount = attackCount;
    info->healing = healing;
    info->enemyAttackCount = enemyAttackCount;
    info->autorelease();
    return info;
}
