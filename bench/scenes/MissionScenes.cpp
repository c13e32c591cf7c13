// The missions tab's pages.
#include "bench/scenes/FirstSeriesTasks.h"
#include "bench/scenes/SceneBench.h"
#include "common/pages/NavigatorViewGroup.h"
#include "missions/pages/Taskgroup.h"

// No page is pushed here, so the row measures the missions tab just as showMenus leaves it.
QM_SCENE_BENCH(taskSeries, "missions/series") {
    stage.showMenus(Taskgroup::kMissionsTab);
}

QM_SCENE_BENCH(limitedTaskSeries, "missions/limited-series") {
    stage.showMenus(Taskgroup::kMissionsTab);
    // Created only after showMenus, because the page joins the group of the tab then shown; a null
    // page leaves the plain tab to be measured.
    if (Taskgroup* page = Taskgroup::create(stage.currentGroup(), true))
        page->push();
    stage.advance(1.0);
}

// The first series' tasks.
QM_SCENE_BENCH(taskList, "missions/task-list") {
    pushFirstSeriesTasks(stage);
}
