#pragma once
// Dragon: the battle layer singleton through which every battle class reaches
// the mission, the layers, the team and the enemy row. It builds the battle's
// scene graph once (on the first frame the layer is updated), starts the
// battle and runs the loop of waves and turns between the gem board, the
// team, the combat step and the enemy row; after every step it saves what a
// restarted game needs to resume, and leave() tears every battle singleton
// down and returns to the menus.
//
// Saved state: game/battle/SavedBattle.h.
//
// Turn flow: start -> startWave (banner, enemies) -> nextTurn ->
// startPlayerTurn -> (board, combat step) -> afterAttack -> nextTurn ... or
// nextRound -> startWave ... or the clear (state 1, tip, leave) or gameOver
// (revive offer: revive -> nextTurn, or leave with state 2). Every delayed
// step is an action on the layer and does nothing once the layer is no longer
// the battle (left, purged): a late call never re-creates a battle singleton.
//
// installShared lets a test put its own subclass in place; the flow's steps
// are virtual so a test layer can watch them. The singleton is the battle
// views' DragonViewHost while it is the battle. Scene graph tags (also the
// z-orders) are the enum below.
//
// Ownership: the singleton is retained by its static pointer (the scene holds
// the layer too); the mission and the pause group are retained; every node is
// a child of the layer. Main thread only.
#include <string>

#include "battle/DragonViewHost.h"
#include "engine/layers/CCLayer.h"

class BattleSession;
class CCArray;
class CCLayerColor;
class CCScene;
class CCSprite;
class DCombatInfo;
class DNPCTroopManager;
class DPlayerTroop;
class DPlayerTroopManager;
class DSceneInfoManager;
class DragonTopMenu;
class DragonTroopInfo;
class MissionInfo;
class NavigatorViewGroup;
class RoundInfo;

class Dragon : public CCLayer, public DragonViewHost {
public:
    // Node tags of the scene graph (also their z-orders).
    enum {
        kTagRoot = 0,
        kTagBackground = 1,
        kTagTeamPanel = 2,
        kTagEnemyRow = 3,
        kTagHPBarBack = 4,
        kTagTeam = 5,
        kTagHeartBeat = 6,
        kTagFlashLayer = 7,
        kTagDropLayer = 8,
        kTagBoard = 9,
        kTagSpare = 12,
        kTagEffectLayer = 13,
        kTagComboLayer = 14,
        kTagTroopInfo = 15,
        kTagTopMenu = 16,
        kTagPauseContainer = 17,
        // The pause menu's dark layer in the pause container.
        kTagPauseShade = 100,
    };
    // Design y of the team panel in the root node.
    static constexpr float kTeamPanelY = 514.f;
    // A new scene holding a new battle layer of the mission (a battle left
    // standing is purged first); its build runs on the layer's first update.
    static CCScene* scene(MissionInfo* mission);

    // The battle layer in place (scene or installShared), or null: asking
    // never makes one, so a late call after the battle left finds none.
    static Dragon* sharedDragon();
    static bool noInstance();
    // Releases the singleton (nothing when none exists) and drops the
    // "DragonPics.plist" frames.
    static void purge();
    // Puts layer (retained) in place of the singleton, releasing the old one.
    static void installShared(Dragon* layer);

    static Dragon* create();
    bool init() override;
    ~Dragon() override;

    // The battle's session (see game/battle/BattleSession.h), and its mission.
    BattleSession* getSession() const { return m_session; }
    void setSession(BattleSession* session);
    virtual MissionInfo* getMission();
    // A session of the mission (none for null).
    virtual void setMission(MissionInfo* mission);

    // The root, team panel (with HP bar back), enemy row, team, flash, drop,
    // effect and combo layers; the team is set up from the mission. Once only.
    void buildCombatNodes();
    // The whole scene graph: buildCombatNodes, the background, the board's
    // nodes, the troop info, the top bar, the pause container and group.
    void buildLayout();
    // Schedules buildOnce for the layer's first update.
    void scheduleBuild();
    // The one-time build (unschedules itself): music stopped, layout, team,
    // board, element chart, top bar, then start(). The attack effects' sheet
    // comes after the entrance (afterEntrance).
    void buildOnce(float dt);
    bool isBuilt() const { return m_built; }
    // Once the scene that led here is gone (the tick after the transition
    // into the battle ends, afterEntrance), the art only the caches still
    // hold is released, so the menus' pictures do not stay through the
    // battle, and only then the attack effects' sheet is loaded: the menus
    // and the whole battle never stand in memory together.
    void onEnterTransitionDidFinish() override;
    void afterEntrance(float dt);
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
    CCSprite* getBackground() const { return m_background; }
    CCNode* getPauseContainer() const { return m_pauseContainer; }
    NavigatorViewGroup* getPauseGroup() const { return m_pauseGroup; }
    CCSprite* getElementChart() const { return m_elementChart; }
    DSceneInfoManager* getSceneInfo() const { return m_sceneInfo; }
    DragonTopMenu* getTopMenu() const { return m_topMenu; }
    DragonTroopInfo* getTroopInfo() const { return m_troopInfo; }
    DPlayerTroopManager* getTeam() const { return m_team; }
    DNPCTroopManager* getEnemyRow() const { return m_enemyRow; }
    // CCString "0".."4" of the elements no card of the team has.
    CCArray* getAbsentElements() const { return m_absentElements; }
    // Takes one entry of the element out of the absent-element list.
    void removeAbsentElement(int element);

    // The scene picture "scene_<n>.jpg" (n: the task's "scene"), else
    // "scene_darkness.jpg"; null only when neither can be had (logged).
    CCSprite* sceneSprite();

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
    // No fighter of the current round has HP above 0 (true without fighters).
    bool roundIsOver();
    // Every enemy of the row is dead (also an empty row).
    bool allEnemiesDead();
    // The mission's ports: the battle counts its rounds by it.
    int stageCount();
    int roundIndex();
    // Seconds the turn's animations take (see the turn flow).
    static float attackWait(DCombatInfo* info);

    // Turn flow (see the header comment).
    virtual void start();
    virtual void startWave();
    // The turn is resolved; the next step waits attackWait(info).
    virtual void afterAttack(DCombatInfo* info);
    // An active skill killed the last enemy: the next wave.
    virtual void nextRoundAfterSkill();
    virtual void nextRound();
    virtual void nextTurn();
    virtual void startPlayerTurn();
    virtual void gameOver();
    // Full HP, the player's turn, the game-over screen gone, saved, music.
    virtual void revive();
    // purgeAll, the session's leave state, main music, back to the menus. Once only.
    virtual void leave();
    // leave() after dropping the attack effect frames (the pause menu's exit).
    void leaveAfterExit() override;
    // leave() after the tutorial heard of it (the clear's tip).
    void leaveAfterTutorial();
    // Every battle singleton purged, the settings store re-read on next use.
    static void purgeAll();
    bool hasLeft() const { return m_left; }

    // Board persistence.
    void fillBoard();
    void saveBoardLayout();

    // Effects.
    // The hit flash: the flash layer fades to 50 and back after the delay.
    virtual void flash(float delay);
    // One step of the background's shake / its end.
    virtual void shake();
    virtual void resetShake();
    void showSceneZoom(float delay, float duration);
    // Sound 15 now, the battle music 4.7 s later.
    void playStartSound() override;
    void playBattleMusicAfter(float delay);
    void playBossMusicAfter(float delay) override;

    // The troop info panel for a held troop of the team.
    virtual void showTroopInfo(DPlayerTroop* troop);
    virtual void hideTroopInfo();
    // The top bar's counters of coins and card boxes earned in this battle.
    virtual void addCoins(int coins);
    virtual void addBoxes(int boxes);

    // Pause menu: the main page pushed on the pause group over the tag-100
    // dark layer; closing fades the layer out and updates the element chart.
    void openPauseMenu() override;
    void closePauseMenu() override;
    bool isPauseMenuClosed() override;
    // The element chart shows exactly when the element-relationship switch is on.
    void updateElementChart();
    // The revive offer once more (after the not-enough-gems notice).
    void offerReviveAgain();

protected:
    // True while this layer is the battle (not left, not replaced).
    bool isCurrent() const;
    // Selector targets of the delayed steps.
    void delayedNextTurn();
    void delayedNextRound();
    void delayedSpawnWave();
    void delayedWaveEntered();
    void delayedBattleMusic();
    void delayedBossMusic();
    void delayedRevive();
    void saveProgress();
    // The troop info panel and the top bar (built once).
    void buildHud();
    void buildElementChart();
    // The top bar shows the coins and boxes earned so far.
    void refreshTopMenu();
    // Action target: removes the node from its parent.
    void removeNode(CCNode* node);

    BattleSession* m_session = nullptr;
    CCArray* m_absentElements = nullptr;
    CCNode* m_root = nullptr;
    CCNode* m_teamPanel = nullptr;
    CCNode* m_effectLayer = nullptr;
    CCNode* m_dropLayer = nullptr;
    CCNode* m_comboLayer = nullptr;
    CCLayerColor* m_flashLayer = nullptr;
    CCNode* m_hpBarBack = nullptr;
    CCSprite* m_background = nullptr;
    DPlayerTroopManager* m_team = nullptr;
    DNPCTroopManager* m_enemyRow = nullptr;
    DragonTroopInfo* m_troopInfo = nullptr;
    DragonTopMenu* m_topMenu = nullptr;
    CCNode* m_pauseContainer = nullptr;
    NavigatorViewGroup* m_pauseGroup = nullptr;
    DSceneInfoManager* m_sceneInfo = nullptr;
    CCSprite* m_elementChart = nullptr;
    CCPoint m_backgroundPlace;
    bool m_built = false;
    bool m_left = false;
};
