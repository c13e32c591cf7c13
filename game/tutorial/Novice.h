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
//
// Every step change is announced as "NoviceNotification" (no object). The
// machine's own observer is registered first, so at each announcement the
// step's guide box is up before the battle tutorial or any screen prepares the
// step. Announcements may nest: closing a lesson announces the next one from
// inside the announcement of the closing step.
#include <string>

#include "engine/support/CCObject.h"

class NoviceGameScene;

class Novice : public CCObject {
public:
    // Main steps at or above this one mean the tutorial is over.
    static constexpr int kFinishedMainStep = 8;

    // The machine, created on first use (never null).
    static Novice* sharedNovice();
    // Drops the machine; the next sharedNovice() starts again from the player record.
    static void purge();

    ~Novice() override;

    int getMainStep() const { return m_mainStep; }
    int getSingleStep() const { return m_singleStep; }
    // The result screen jumps to a fixed single step; nothing is announced.
    void setSingleStep(int step) { m_singleStep = step; }

    // The delegate of the tutorial's own task start (owned; retained).
    virtual NoviceGameScene* getGameScene() { return m_gameScene; }
    virtual void setGameScene(NoviceGameScene* scene);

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
    // Single step + 1 at once; the announcement follows after delay seconds
    // (scheduleAdvance).
    void nextSingleStepAfter(float delay);
    // A missed scripted move: single step - 1 when above 0; announces nothing.
    void previousSingleStep();
    // Announces the step after delay seconds of game time. There is one such
    // timer: scheduling again before it fired only changes its delay.
    void scheduleAdvance(float delay);
    // The timer's end (also called directly to announce the step again): stops
    // the timer and posts "NoviceNotification" whatever the main step is.
    void onAdvanceTimer(float dt = 0.f);
    // Posts "NoviceNotification" while the main step is 7 or below.
    void postStepNotification();
    // The Cancel of a battle alert box: at (6,5) the battle tutorial is made
    // sure of and the step announced again, so the battle points at the
    // skill once more; elsewhere nothing.
    void onAlertCancelled();

    // Screens that follow the steps register here; once the tutorial is over
    // nothing is registered. The target is not retained: it removes itself
    // before it dies.
    void addStepObserver(CCObject* target, SEL_CallFuncO selector);
    void removeStepObserver(CCObject* target);

    // The guide text of the current step, localized; "" when it has none.
    std::string getGuideText() const;
    // A new player at (0,0): the element-relationship switch goes on and true
    // comes back (the home page then starts the tutorial with
    // scheduleAdvance(1.6)); false at any other step.
    bool checkFirstStart();
    // Begins the tutorial task (codenum 100) with the scene as the mission
    // manager's delegate, behind the waiting indicator.
    void beginTutorialTask(NoviceGameScene* scene);

    // The steps kept on the device while a tutorial battle's result waits to
    // be shown ("kNoviceSaveLocalMainStep", "kNoviceSaveLocalSingleStep"; -1
    // nothing kept). saveLocal and clearLocal flush the settings store.
    void saveLocal();
    // Each kept value that is 0 or more replaces its counter; -1 and a key
    // never written leave it (a finished player without a backup keeps its
    // step rather than being sent back to the tutorial's start).
    void loadLocal();
    void clearLocal();
    // The next menus open on the summons tab ("JumpToLottery", flushed).
    static void setJumpToLottery();

    // The machine's own observer of "NoviceNotification", registered at
    // creation and removed by purge: the step's guide box, the tutorial task's
    // start at (0,1), and the end of a lesson at its closing step.
    virtual void onStepNotification(CCObject* object);

    // Whether (main, single) closes its lesson: (0,22), (1,14), (2,1), (3,7),
    // (4,1), (5,4), (6,11), (7,6).
    static bool isClosingStep(int main, int single);

protected:
    Novice() = default;
    bool init();
    // The guide box of the step, when it has a text.
    void showGuideText();
    // At a closing step: advanceMainStep.
    void endMainStepIfDone();
    // The lesson is done: "NoviceMainStep" written, progress reported, the
    // next lesson announced at its single step 0, the settings store closed
    // (flushed; the next use reads the file again).
    void advanceMainStep();

    int m_mainStep = 0;
    int m_singleStep = 0;
    NoviceGameScene* m_gameScene = nullptr;
};

// The settings keys of the machine.
inline constexpr const char* kNoviceSaveLocalMainStep = "kNoviceSaveLocalMainStep";
inline constexpr const char* kNoviceSaveLocalSingleStep = "kNoviceSaveLocalSingleStep";
inline constexpr const char* kJumpToLotteryKey = "JumpToLottery";
inline constexpr const char* kNoviceMainStepKey = "NoviceMainStep";

// The name of the notification posted when the step changed.
inline constexpr const char* kNoviceNotification = "NoviceNotification";

// The step tests as free functions, for the card screens.
bool isNoviceActive();
bool isNoviceMainStep2();
bool isNoviceMainStep4();
