// The menu scene: the header, the tab bar and the first tab's root page.
#include "bench/scenes/SceneBench.h"

QM_SCENE_BENCH(rootMenu, "menu/root") {
    stage.showMenus(0);
}
