/*
 * Shows the missions tab, takes the first series' header from the mission manager and pushes a
 * task page built from that series' tasks, then advances the stage.
 */
#include "bench/scenes/FirstSeriesTasks.h"

#include "bench/scenes/SceneBench.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/support/CCArray.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"

void pushFirstSeriesTasks(SceneBenchStage& stage) {
    stage.showMenus(Taskgroup::kMissionsTab);
    CCArray* series = MissionManager::sharedManager()->getTaskSeries(0);
    // With no series the missions tab stays as shown, and no time is advanced.
    if (!series || series->count() == 0)
        return;
    // The header is the key by which the manager finds the series' tasks.
    auto* header = static_cast<MissionInfo*>(series->objectAtIndex(0));
    if (Tasklist* page = Tasklist::create(stage.currentGroup(),
                                          MissionManager::sharedManager()->getTasksOfSeries(header), false))
        page->push();
    stage.advance(1.0);
}
