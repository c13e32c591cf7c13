#pragma once
// DragonNovice: the battle side of the tutorial. The battle calls its hooks at
// fixed points of the turn flow; while the tutorial runs (Novice::isActive)
// they advance the tutorial step at the right moments and hold the normal flow
// where the script pauses. Outside the tutorial every hook is neutral, so the
// battle calls them unconditionally.
//
// While the tutorial runs it also observes "NoviceNotification" (after the
// step machine, so the step's guide box is already up) and prepares the battle
// for each new step: scripted boards (DNoviceItemConfig), sparkling gems,
// blinking parts of the battle, the tutorial arrow.
//
// A singleton: shared() creates it on first use (a child of the battle layer
// when one exists) and registers its observer only while the tutorial runs;
// purge() removes both and releases it (and its scripted board). Main thread
// only.
#include <string>

#include "engine/nodes/CCNode.h"

class CCAction;
class DNoviceItemConfig;
class DPlayerTroop;

class DragonNovice : public CCNode {
public:
    static DragonNovice* shared();
    static void purge();

    // The battle's start sound and music 1.1 s after the start; at (0,1) the
    // next step is announced 1.075 s after it. True at (0,1): the battle
    // layer skips its normal start (it runs at (0,3)).
    bool onBattleStart();
    static constexpr float kStartSoundDelay = 1.1f;
    static constexpr float kFirstBoxDelay = 1.075f;
    bool isScriptedBoard();
    // The start board of a scripted battle (30 digits, x-major): the initial
    // layout of config 0 (main step 0), 2 (main step 1) or 5 (main step 3);
    // "" outside those battles or when the config cannot be read.
    std::string getInitialLayout() const;
    // After a drag ended: true when the scripted move was missed (the board
    // has been put back and the step shown again; the board resolves nothing).
    // A reached target ends the scripted board and, at (0,11), (1,5) and
    // (1,10), moves the tutorial on. When the step's config could not be read
    // the player's move counts as the scripted one.
    bool checkBoardTarget();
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
    // The skill's confirmation opened: at (6,5) the arrow goes (its Cancel
    // brings the step, and so the arrow, back).
    void onSkillConfirmShown();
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
    // The clear's tip box was confirmed: progress is reported (nothing after
    // the tutorial).
    void onBattleLeft();

    // The observer of the step announcements.
    void onStepNotification(CCObject* object);

    // Scripted boards: config n replaces the current one and is laid onto the
    // board; clearBoardConfig puts the board back and drops it.
    void applyBoardConfig(int n);
    void clearBoardConfig();
    DNoviceItemConfig* getBoardConfig() const { return m_boardConfig; }
    // Every gem of the board sparkles (rows from the top down) or stops.
    void setBoardSparkle(bool on);
    // Every gem enabled or greyed; touchToo false leaves the touch flags.
    void setGemsEnabled(bool on, bool touchToo = true);

    // The config number of a step that lays a scripted board; -1 for none.
    static int boardConfigOfStep(int main, int single);

    // The battle's parts the first lesson points at, each blinking or not:
    // the team's HP bar, the team's cards one after another (0.3 s apart),
    // the last enemy of the row, the top bar's coin counter (action tag 39).
    void setHPBarBlink(bool on);
    void setTeamBlink(bool on);
    void setEnemyBlink(bool on);
    void setCoinCounterBlink(bool on);
    // Fade to 50 in 0.3 s and back, for ever, tagged kCoinBlinkActionTag.
    static CCAction* makeBlinkAction();
    static constexpr int kCoinBlinkActionTag = 39;
    static constexpr float kTeamBlinkStagger = 0.3f;

private:
    DragonNovice() = default;
    ~DragonNovice() override;
    static bool at(int main, int single);
    static bool active();
    static void advance();
    void playStartSound();
    void onFreeReviveOk();
    void pointAtPauseButton();
    // The battle's normal start, held at (0,1), now at (0,3).
    void runBattleStart();
    // The team's attack held at (0,14), now at (0,16).
    void runHeldAttack();
    // When every enemy of the row is down: the battle's next round.
    void nextRoundWhenAllDown();
    void prepareMainStep0(int single);
    void prepareMainStep1(int single);
    void prepareMainStep3(int single);
    void prepareMainStep6(int single);

    DNoviceItemConfig* m_boardConfig = nullptr; // retained
    // The step's config could not be read: its move is taken as made.
    bool m_scriptedMoveSkipped = false;
};
