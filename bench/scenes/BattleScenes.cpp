// The battle, entered as the player enters it: the first task of the first
// series begun with the server from its task list, the team's cards as the
// fighters, through the fade into the battle scene.
#include "battle/Dragon.h"
#include "battle/board/BoardGrid.h"
#include "battle/board/BoardLayoutText.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "bench/scenes/SceneBench.h"
#include "engine/support/CCArray.h"
#include "engine/touch/CCTouch.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"

namespace {

// The first task begun and its battle up to the player's first turn (the
// fade, the build, the wave banner and the enemies' entry).
bool enterFirstBattle(SceneBenchStage& stage) {
    stage.showMenus(Taskgroup::kMissionsTab);
    MissionManager* missions = MissionManager::sharedManager();
    CCArray* series = missions->getTaskSeries(0);
    if (!series || series->count() == 0)
        return false;
    CCArray* tasks = missions->getTasksOfSeries(static_cast<MissionInfo*>(series->objectAtIndex(0)));
    if (!tasks || tasks->count() == 0)
        return false;
    Tasklist* page = Tasklist::create(stage.currentGroup(), tasks, false);
    if (!page)
        return false;
    page->push();
    stage.advance(1.0);
    auto* task = static_cast<MissionInfo*>(tasks->objectAtIndex(0));
    task->createPlayerSoldiers();
    page->onHelperChosen(task);
    stage.advance(8.0);
    return !Dragon::noInstance() && Dragon::sharedDragon()->isBuilt();
}

} // namespace

QM_SCENE_BENCH(battleFirstTurn, "battle/first-turn") {
    enterFirstBattle(stage);
}

// A turn of five combos: five lines of three on a board without others, a gem
// picked up and put down; the frames run through the pops, the damage, the
// refills and the enemies' answer.
QM_SCENE_BENCH(battleFiveCombo, "battle/five-combo") {
    if (!enterFirstBattle(stage))
        return;
    const char* kRows[board::kRows] = {"000123", "111234", "222345", "333450", "444501"};
    board::BoardTypes types{};
    for (int line = 0; line < board::kRows; ++line)
        for (int x = 0; x < board::kColumns; ++x)
            types[board::indexOf(x, board::kRows - 1 - line)] = kRows[line][x] - '0';
    DItemLogicManager* manager = DItemLogicManager::sharedManager();
    manager->getBattle()->gemLayer()->removeAllChildrenWithCleanup(true);
    manager->fillBoard(board::writeLayoutText(types));
    CCTouch touch;
    const CCPoint at = DragonItem::cellToPosition(2, 2);
    touch.setTouchInfo(0, at.x, at.y);
    if (manager->beginDrag(manager->gemAt(2, 2), &touch))
        manager->endDrag();
}
