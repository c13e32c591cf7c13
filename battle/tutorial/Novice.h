#pragma once
// Novice: the tutorial's step machine. It holds where a new player stands in the
// guided lessons: the main step (0 to 7 a lesson in progress, 8 or more the
// tutorial is over) and the single step inside it. Almost every screen asks it
// whether a guided step is active, and it reports progress to the server.
//
// One instance, created on first use from the session's player record (its
// "userInfo_missionIdx" is the main step) and kept in a static pointer until
// purge(), which ccResetWorld() also runs; the next sharedNovice() reads the
// player record again. Main thread only.
#include "engine/support/CCObject.h"

class Novice : public CCObject {
public:
    // Main steps at or above this one mean the tutorial is over.
    static constexpr int kFinishedMainStep = 8;

    // The machine, created on first use (never null).
    static Novice* sharedNovice();
    // Drops the machine; the next sharedNovice() starts again from the player record.
    static void purge();

    int getMainStep() const { return m_mainStep; }
    int getSingleStep() const { return m_singleStep; }
    // The result screen jumps to a fixed single step.
    void setSingleStep(int step) { m_singleStep = step; }

    // Step tests; none changes anything.
    bool isActive() const { return m_mainStep < kFinishedMainStep; }
    bool isMainStep(int main) const { return m_mainStep == main; }
    bool isStep(int main, int single) const { return m_mainStep == main && m_singleStep == single; }
    bool isBeforeStep(int main, int single) const { return m_mainStep == main && m_singleStep < single; }

    // While the tutorial runs, tells the server the lesson reached: sends
    // user/setMissionIdx with "id" = main step + 1 (99 for the last lesson). The
    // request has no reply handler, so it has run to its end (and only the
    // session registry saw the reply) when this returns; a failure changes
    // nothing here, the next report tells the server again. Nothing is sent
    // once the tutorial is over.
    void reportProgress();
    // The id reportProgress sends at this main step; 0 when it sends nothing.
    static int progressIdForMainStep(int mainStep);

    // The player did what the step asked: single step + 1, then the step is
    // announced ("NoviceNotification") while the tutorial runs.
    void nextSingleStep();
    // Posts "NoviceNotification" while the main step is 7 or below.
    void postStepNotification();
    // The Cancel of a battle alert box: at (6,5) the step is announced again
    // so that the battle points at it once more; elsewhere nothing.
    void onAlertCancelled();

    // The steps kept on the device while a tutorial battle's result waits to
    // be shown ("kNoviceSaveLocalMainStep", "kNoviceSaveLocalSingleStep"; -1
    // nothing kept). saveLocal and clearLocal flush the settings store.
    void saveLocal();
    // Each kept value that is 0 or more replaces its counter (missing keys read 0).
    void loadLocal();
    void clearLocal();
    // The next menus open on the summons tab ("JumpToLottery", flushed).
    static void setJumpToLottery();

    // The machine's own observer of "NoviceNotification", registered at
    // creation and removed by purge. The step work of each lesson hangs here.
    virtual void onStepNotification(CCObject* object);

protected:
    Novice() = default;
    bool init();

    int m_mainStep = 0;
    int m_singleStep = 0;
};

// The settings keys of the machine.
inline constexpr const char* kNoviceSaveLocalMainStep = "kNoviceSaveLocalMainStep";
inline constexpr const char* kNoviceSaveLocalSingleStep = "kNoviceSaveLocalSingleStep";
inline constexpr const char* kJumpToLotteryKey = "JumpToLottery";

// The name of the notification posted when the step changed.
inline constexpr const char* kNoviceNotification = "NoviceNotification";

// The step tests as free functions, for the card screens.
bool isNoviceActive();
bool isNoviceMainStep2();
bool isNoviceMainStep4();
