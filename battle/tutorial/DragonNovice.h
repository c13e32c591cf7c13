#pragma once
// DragonNovice: the battle side of the tutorial. The battle calls its hooks at
// fixed points of the turn flow; while the tutorial runs (Novice::isActive)
// they advance the tutorial step at the right moments and hold the normal flow
// where the script pauses. Outside the tutorial every hook is neutral, so the
// battle calls them unconditionally.
//
// Here stand the hooks the combat classes call; the step preparation (scripted
// boards, blinking, arrows) belongs to the battle screen's tutorial.
//
// A singleton: shared() creates it on first use (a child of the battle layer
// when one exists); purge() releases it. Main thread only.
#include <string>

#include "engine/nodes/CCNode.h"

class DPlayerTroop;

class DragonNovice : public CCNode {
public:
    static DragonNovice* shared();
    static void purge();

    // True at (0,1): the battle layer skips its normal start.
    bool onBattleStart();
    bool isScriptedBoard();
    // The scripted board's layout text (30 digits, x-major); "" when none.
    // The board file of the tutorial fills it; until then there is none.
    std::string getInitialLayout() const { return ""; }
    // After a drag ended: true when the tutorial wants the move repeated (the
    // board then resolves nothing).
    bool checkBoardTarget() { return false; }
    // At (0,14) the team's attack is held (the step advances); true: held.
    bool holdCombatStep();
    // The last pending hit of an attack landed: the step advances at (0,16),
    // (3,3) and (6,6).
    void onEnemyHitsLanded();
    // False at (3,3): no move to the next round after the attack.
    bool isAttackFollowUpAllowed();
    // False at (0,15) and (3,4).
    bool isWaveAdvanceAllowed();
    void onWaveEntered();
    void onPlayerTurn();
    // The hearts' heal reached the team: the step advances at (1,11).
    void onTeamHealed();
    // In main step 6 the leader (index 0) starts with its skill charged.
    void prepareLeaderSkill(DPlayerTroop* troop, int index);
    void onSkillConfirmShown() {}
    // The skill confirmation always keeps its Cancel button.
    bool skillConfirmHasCancel() { return true; }
    // An active skill took effect: the step advances at (6,5).
    void onSkillApplied();
    // False at (6,6).
    bool isSkillFollowUpAllowed();
    // False while the tutorial runs.
    bool isPauseAllowed();
    // Game over, before the gem offer: true outside the tutorial (the offer
    // goes on); in the tutorial the free revive box shows (its OK revives)
    // and the answer is false.
    bool offerFreeRevive();
    // The clear's tip was closed: the tutorial reports its progress.
    void onBattleLeft();

private:
    static bool at(int main, int single);
    static bool active();
    static void advance();
    void onFreeReviveOk();
};
