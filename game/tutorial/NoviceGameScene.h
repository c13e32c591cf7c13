#pragma once
// NoviceGameScene: the mission manager's delegate for the tutorial's own task
// start (Novice::beginTutorialTask at step (0,1)). A begun task goes straight
// into its battle, the stamina paid as a task page would pay it; a refused one
// shows "网络断开" (a reply no battle can be made of, the failed-reply box),
// whose OK begins the task again (until it succeeds), so a new player is
// never left without the first battle.
//
// Owned by the Novice machine. Main thread only.
#include "engine/support/CCObject.h"
#include "game/missions/MissionManager.h"

class NoviceGameScene : public CCObject, public MissionManagerDelegate {
public:
    // A new scene with a reference count of 1 (not autoreleased).
    static NoviceGameScene* createRetained();

    // The battle's player side built from the mission's fighters, the stamina
    // cost (the task's brave x the series' braveMul, rounded up) spent in the
    // header and in the cached player record, then the battle.
    void onTaskBegun(MissionInfo* mission) override;
    // The retry alert; nothing has been spent.
    void onTaskBeginFailed(int code) override;

    // The retry alert's OK.
    void onRetry(CCObject* sender);

private:
    NoviceGameScene() = default;
};
