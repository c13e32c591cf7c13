#pragma once
// What the screen framework asks of the game above it. The menus, the header
// and the root scene stand below the missions, the battle and the tutorial,
// yet have to ask them a few things (which tutorial step runs, whether a
// battle was left unfinished, which mission to resume) and to make a few of
// their screens (the battle scene, the task result view). The game layer
// answers by installing these hooks once at start (installGameLayerHooks() in
// the game library); a hook not installed answers as if no tutorial ran, no
// battle and no mission was saved, and makes nothing.
//
// The world reset empties the hooks; the game installs them again when it
// starts again, and a test installs what it needs in its set-up. Main thread
// only.
#include <functional>

#include "net/json/JSONNode.h"

class CCScene;
class MissionInfo;
class NavigatorDetailView;
class NavigatorView;

struct GameLayerHooks {
    // The tutorial's main step (8 or more: the tutorial is over).
    std::function<int()> tutorialMainStep;
    // The saved battle state: 0 nothing pending, 1 the mission was cleared,
    // 2 the mission was left in the middle, 3 a battle was in progress.
    std::function<int()> savedBattleState;
    // The tutorial takes back the steps it saved on the device before a
    // battle (Novice::loadLocal).
    std::function<void()> restoreTutorialSteps;
    // A battle left in progress that will not be resumed is let go: its
    // state, its board and its saved mission.
    std::function<void()> discardSavedBattle;

    // The mission manager: the saved mission made current when it can be
    // resumed, and the current mission afterwards (null for none).
    std::function<MissionInfo*()> resumeSavedMission;
    // The mission in progress, or null.
    std::function<MissionInfo*()> currentMission;
    // A task begin sent whose reply never came is asked for again (the
    // battle it began comes back); false when none waits.
    std::function<bool()> beginSentTaskAgain;
    // A task result waits to be shown (the header shows the record from
    // before it, and keeps the one from after it).
    std::function<bool()> hasSavedTaskResult;
    std::function<JSONNode()> loadUserInfoBefore;
    std::function<void(const JSONNode&)> saveUserInfoAfter;

    // A battle runs (its layer exists).
    std::function<bool()> battleRunning;
    // A new scene holding the battle of the mission (Dragon::scene); null when
    // it cannot be made.
    std::function<CCScene*(MissionInfo*)> battleScene;
    // The task result view over the page, not shown yet (TaskCompletedView::create).
    std::function<NavigatorDetailView*(MissionInfo*, NavigatorView*)> taskResultView;
};

// The installed hooks (empty until the game layer installs them).
GameLayerHooks& gameLayerHooks();

// The answers, with the defaults for hooks not installed.
int gameTutorialMainStep();
// The tutorial is in progress (its main step is below 8).
bool gameTutorialActive();
int gameSavedBattleState();
void gameRestoreTutorialSteps();
void gameDiscardSavedBattle();
MissionInfo* gameResumeSavedMission();
bool gameBeginSentTaskAgain();
MissionInfo* gameCurrentMission();
bool gameHasSavedTaskResult();
// An empty node when not installed.
JSONNode gameLoadUserInfoBefore();
void gameSaveUserInfoAfter(const JSONNode& record);
// False when not installed.
bool gameBattleRunning();
// Null (logged) when the battle has not registered its scene.
CCScene* gameBattleScene(MissionInfo* mission);
// Null (logged) when the result view has not registered its factory.
NavigatorDetailView* gameTaskResultView(MissionInfo* mission, NavigatorView* page);
