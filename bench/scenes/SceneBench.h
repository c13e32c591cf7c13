#pragma once
// The scene benchmark's registry (bench_scenes). Every screen adds a row that
// brings it on stage; the benchmark builds each at the game's size (320 x 480
// points at content scale 2: 640 x 960 pixels) on the headless view and then
// draws a few hundred frames of it on a manual clock, reporting per frame the
// main thread's CPU time (main_cpu_ms) beside the wall time ("Time"), and the
// time the row took to build the screen (texture loads included) as build_ms.
//
// A row, in its area's file in this folder:
//   QM_SCENE_BENCH(taskList, "missions/task-list") {
//       stage.showMenus(Taskgroup::kMissionsTab);
//       Tasklist::create(stage.currentGroup(), tasks, false)->push();
//   }
// The body runs with a player logged in against the local game server (a fresh
// world), the game's generated art in the bundle, and the screen of the row
// before it taken down (the world is reset between rows).
#include "net/json/JSONNode.h"

class CCScene;
class NavigatorViewGroup;

class SceneBenchStage {
public:
    // Runs scene, or replaces the running one, and draws one frame.
    virtual void show(CCScene* scene) = 0;
    // The menu scene with that tab shown and its switch finished.
    virtual void showMenus(int tab) = 0;
    // The page group of the tab shown.
    virtual NavigatorViewGroup* currentGroup() = 0;
    // Runs the application loop for that much game time, frame by frame.
    virtual void advance(double seconds) = 0;
    // The data of one of the player's acts, answered by the server's world
    // directly rather than through the game: what a row needs drawn or set up.
    virtual JSONNode act(const char* name, const char* params) = 0;

protected:
    ~SceneBenchStage() = default;
};

using SceneBenchBuild = void (*)(SceneBenchStage& stage);

struct SceneBenchRow {
    const char* name;
    SceneBenchBuild build;
};

// Every row registered, in registration order.
const SceneBenchRow* sceneBenchRows(int* count);

// Adds a row (at start-up, through QM_SCENE_BENCH).
bool registerSceneBench(const char* name, SceneBenchBuild build);

#define QM_SCENE_BENCH(id, name)                                                                             \
    static void qmSceneBench_##id(SceneBenchStage& stage);                                                   \
    [[maybe_unused]] static const bool qmSceneBenchRow_##id = registerSceneBench(name, qmSceneBench_##id);   \
    static void qmSceneBench_##id(SceneBenchStage& stage)
