#pragma once
// Dragon: the battle layer singleton through which every battle class reaches
// the mission, the layers, the team and the enemy row.
//
// The saved battle state the menus read at start-up is the user setting
// "kDragonState_US" (0 when absent): 3 a battle was in progress, 1 the mission
// was cleared, 2 the mission was left in the middle, 0 nothing pending.
//
// What the combat classes need stands here: the singleton (installShared lets
// a test or the battle screen put its own subclass in place), the mission, the
// combat nodes (buildCombatNodes), the coordinate conversions and the queries
// of the turn flow. The calls the combat classes make into the turn flow and
// the screen (afterAttack, nextRoundAfterSkill, flash, shake, troop info, the
// top bar's counters) are virtual: here they only draw what the combat nodes
// can show, and the battle screen or a test's layer plays the rest.
//
// Ownership: the singleton is retained by its static pointer; the mission is
// retained; the team and the enemy row are children of the team panel. Main
// thread only.
#include "engine/layers/CCLayer.h"

class CCArray;
class CCLayerColor;
class DCombatInfo;
class DNPCTroopManager;
class DPlayerTroop;
class DPlayerTroopManager;
class MissionInfo;
class RoundInfo;

class Dragon : public CCLayer {
public:
    // Node tags of the combat nodes (also their z-orders).
    enum {
        kTagRoot = 0,
        kTagTeamPanel = 2,
        kTagEnemyRow = 3,
        kTagHPBarBack = 4,
        kTagTeam = 5,
        kTagHeartBeat = 6,
        kTagFlashLayer = 7,
        kTagDropLayer = 8,
        kTagEffectLayer = 13,
        kTagComboLayer = 14,
    };
    // Design y of the team panel in the root node.
    static constexpr float kTeamPanelY = 514.f;

    static int getSavedState();
    // Writes the state and flushes the settings store at once.
    static void setSavedState(int state);

    // The singleton, created by create() on first use.
    static Dragon* sharedDragon();
    static bool noInstance();
    // Releases the singleton (nothing when none exists).
    static void purge();
    // Puts layer (retained) in place of the singleton, releasing the old one.
    static void installShared(Dragon* layer);

    static Dragon* create();
    bool init() override;
    ~Dragon() override;

    virtual MissionInfo* getMission() { return m_mission; }
    virtual void setMission(MissionInfo* mission);

    // The root, team panel (with HP bar back), enemy row, team, flash, drop,
    // effect and combo layers; the team is set up from the mission. Once only.
    void buildCombatNodes();
    // The absent-element list gets "0".."4" again (the team's cards then take
    // theirs out).
    void resetAbsentElements();

    CCNode* getRootNode() const { return m_root; }
    CCNode* getTeamPanel() const { return m_teamPanel; }
    CCNode* getEffectLayer() const { return m_effectLayer; }
    CCNode* getDropLayer() const { return m_dropLayer; }
    CCNode* getComboLayer() const { return m_comboLayer; }
    CCLayerColor* getFlashLayer() const { return m_flashLayer; }
    CCNode* getHPBarBack() const { return m_hpBarBack; }
    DPlayerTroopManager* getTeam() const { return m_team; }
    DNPCTroopManager* getEnemyRow() const { return m_enemyRow; }
    // CCString "0".."4" of the elements no card of the team has.
    CCArray* getAbsentElements() const { return m_absentElements; }
    // Takes one entry of the element out of the absent-element list.
    void removeAbsentElement(int element);

    // A point of the enemy row in root space.
    CCPoint enemyRowToRoot(const CCPoint& point) const;
    // A point of the team panel in root space.
    CCPoint teamPanelToRoot(const CCPoint& point) const;
    // The centre of a node of the team panel (a troop of the row) in root space.
    CCPoint teamNodeCentreToRoot(CCNode* node) const;
    // A gem's position in root space.
    CCPoint gemToRoot(const CCPoint& point) const;

    // The mission's rounds[roundIndex]; null past the end or without rounds.
    RoundInfo* currentRound();
    // A fighter of the current round has HP above 0.
    bool roundHasLivingEnemy();
    // Every enemy of the row is dead (also an empty row).
    bool allEnemiesDead();
    // Seconds the turn's animations take (see the turn flow).
    static float attackWait(DCombatInfo* info);

    // The turn is resolved; the next step waits attackWait(info).
    virtual void afterAttack(DCombatInfo* info) {}
    // An active skill killed the last enemy: the next wave.
    virtual void nextRoundAfterSkill() {}
    // The hit flash: the flash layer fades to 50 and back after the delay.
    virtual void flash(float delay);
    // One step of the background's shake / its end.
    virtual void shake() {}
    virtual void resetShake() {}
    virtual void showTroopInfo(DPlayerTroop* troop) {}
    virtual void hideTroopInfo() {}
    // The top bar's counters of coins and card boxes earned in this battle.
    virtual void addCoins(int coins) {}
    virtual void addBoxes(int boxes) {}

protected:
    MissionInfo* m_mission = nullptr;
    CCArray* m_absentElements = nullptr;
    CCNode* m_root = nullptr;
    CCNode* m_teamPanel = nullptr;
    CCNode* m_effectLayer = nullptr;
    CCNode* m_dropLayer = nullptr;
    CCNode* m_comboLayer = nullptr;
    CCLayerColor* m_flashLayer = nullptr;
    CCNode* m_hpBarBack = nullptr;
    DPlayerTroopManager* m_team = nullptr;
    DNPCTroopManager* m_enemyRow = nullptr;
};
