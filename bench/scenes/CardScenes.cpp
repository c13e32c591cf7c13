// The card pages reached from the menus.
#include "bench/scenes/SceneBench.h"
#include "cards/Cardfull.h"
#include "common/pages/NavigatorViewGroup.h"

QM_SCENE_BENCH(warehouseFull, "cards/warehouse-full") {
    stage.showMenus(0);
    if (Cardfull* page = Cardfull::create(stage.currentGroup()))
        page->push();
    stage.advance(1.0);
}
