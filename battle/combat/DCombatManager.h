#pragma once
// DCombatManager: turns the result of the player's move into the turn's
// fighting: every team card with an attack value strikes, hit by hit, at the
// enemies it chooses; "UpdateRound" passes the round; the due enemies are
// counted and their attack phase scheduled; the battle layer hears how the
// turn went (Dragon::afterAttack). It also carries every enemy hit to the
// team and offers its target choice to the skills.
//
// Timing (seconds after resolveTurn; n a hit's order, k earlier attacks):
// a card's attack animation k x 0.16665; hit n lands n x 0.16665 + 0.233331;
// the enemy phase attackCount x 0.16665 + 0.866601 (0 without attacks).
//
// A singleton taking the battle layer's team and enemy row when created (not
// retained); purge() releases it with the battle. Main thread only.
#include "engine/support/CCObject.h"

class CCArray;
class DCombatInfo;
class DDamage;
class DNPCTroopManager;
class DPlayerTroop;
class DPlayerTroopManager;

class DCombatManager : public CCObject {
public:
    static DCombatManager* sharedManager();
    static void purge();

    // Once per player move, when no gem moves any more.
    void resolveTurn();
    DCombatInfo* runTeamAttacks();
    void runTroopAttacks(DPlayerTroop* troop, DCombatInfo* info);
    // The enemies one hit goes to (autoreleased, possibly empty).
    CCArray* chooseTargets(DDamage* damage);
    void hitTeam(DDamage* damage);
    void scheduleEnemyPhase(int attackCount);
    int countDueEnemies();
    // delay of the enemy phase for this many attacks.
    static float enemyPhaseDelay(int attackCount);

    DNPCTroopManager* getEnemyRow() const { return m_enemyRow; }
    DPlayerTroopManager* getTeam() const { return m_team; }

private:
    DNPCTroopManager* m_enemyRow = nullptr;
    DPlayerTroopManager* m_team = nullptr;
};
