#pragma once
// DNPCTroopManager: the row of enemies at the top of the battle screen. It
// spawns each wave's enemies from the mission's current round (living
// fighters only), lines them up centred and brings them in 0.6 s apart, holds
// the player's lock-on target, runs the enemies' attack phase, counts the hit
// sequences still running on its enemies, keeps the dropped card boxes until
// the wave ends and supplies the enemy side's defence.
//
// The row's children are exactly its enemies, in the order added. The lock
// target is not retained; the drops list is. Main thread only.
#include "engine/nodes/CCNode.h"

class CCArray;
class DBonusCardBox;
class DNPCTroop;
class SoldierInfo;

class DNPCTroopManager : public CCNode {
public:
    static DNPCTroopManager* create();
    ~DNPCTroopManager() override;

    void onEnter() override;

    void spawnWave();
    DNPCTroop* addEnemy(SoldierInfo* soldier);
    void layoutRow();
    CCArray* getEnemies() { return getChildren(); }
    // No child with HP above 0 (also no children).
    bool isAllDead();
    int countDueEnemies();
    void runEnemyPhaseAfter(float delay);
    void runEnemyPhase();
    void toggleLockOn(DNPCTroop* enemy);
    DNPCTroop* getLockTarget() const { return m_lockTarget; }
    void onHitFinished();
    void onEnemyKilled(DNPCTroop* enemy);
    void addDrop(DBonusCardBox* box);
    void collectDrops();
    void flyDropToCounter(DBonusCardBox* box);
    // int(round recover x defenceFactor) of the current round; 0 without one.
    int getDefence();
    void startFreeze(float seconds);

    int pendingHits = 0;
    float defenceFactor = 1.0f;
    CCArray* getDrops() const { return m_drops; }

private:
    void onDropArrived(CCObject* box);

    DNPCTroop* m_lockTarget = nullptr;
    CCArray* m_drops = nullptr;
};

#include <functional>
// The board's free-move start, installed by the gem board: seconds, effect layer.
using DFreezeHandler = std::function<void(float seconds, CCNode* effectLayer)>;
void setFreezeHandler(DFreezeHandler handler);
bool hasFreezeHandler();
