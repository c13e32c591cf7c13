// The missions tab's pages.
#include "bench/scenes/SceneBench.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/support/CCArray.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"

QM_SCENE_BENCH(taskSeries, "missions/series") {
    stage.showMenus(Taskgroup::kMissionsTab);
}

QM_SCENE_BENCH(limitedTaskSeries, "missions/limited-series") {
    stage.showMenus(Taskgroup::kMissionsTab);
    if (Taskgroup* page = Taskgroup::create(stage.currentGroup(), true))
        page->push();
    stage.advance(1.0);
}

// The first series' tasks.
QM_SCENE_BENCH(taskList, "missions/task-list") {
    stage.showMenus(Taskgroup::kMissionsTab);
    CCArray* series = MissionManager::sharedManager()->getTaskSeries(0);
    if (!series || series->count() == 0)
        return;
    auto* header = static_cast<MissionInfo*>(series->objectAtIndex(0));
    if (Tasklist* page = Tasklist::create(stage.currentGroup(),
                                          MissionManager::sharedManager()->getTasksOfSeries(header), false))
        page->push();
    stage.advance(1.0);
}
