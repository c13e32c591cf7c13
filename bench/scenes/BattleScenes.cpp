// The battle, entered as the player enters it: the first task of the first
// series begun with the server from its task list, the team's cards as the
// fighters, through the fade into the battle scene.
#include "bench/scenes/BattleEntry.h"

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

// The tasks of the first series; null when the list has none.
CCArray* firstSeriesTasks() {
    MissionManager* missions = MissionManager::sharedManager();
    CCArray* series = missions->getTaskSeries(0);
    if (!series || series->count() == 0)
        return nullptr;
    CCArray* tasks = missions->getTasksOfSeries(static_cast<MissionInfo*>(series->objectAtIndex(0)));
    return tasks && tasks->count() > 0 ? tasks : nullptr;
}

} // namespace

MissionInfo* firstBattleTask() {
    CCArray* tasks = firstSeriesTasks();
    return tasks ? static_cast<MissionInfo*>(tasks->objectAtIndex(0)) : nullptr;
}

bool enterFirstBattle(SceneBenchStage& stage) {
    stage.showMenus(Taskgroup::kMissionsTab);
    CCArray* tasks = firstSeriesTasks();
    Tasklist* page = tasks ? Tasklist::create(stage.currentGroup(), tasks, false) : nullptr;
    if (!page)
        return false;
    page->push();
    stage.advance(1.0);
    MissionInfo* task = firstBattleTask();
    task->createPlayerSoldiers();
    page->onHelperChosen(task);
    stage.advance(8.0);
    return !Dragon::noInstance() && Dragon::sharedDragon()->isBuilt();
}

void playFiveComboTurn() {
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

QM_SCENE_BENCH(battleFirstTurn, "battle/first-turn") {
    enterFirstBattle(stage);
}

// A turn of five combos; the frames run through the pops, the damage, the
// refills and the enemies' answer.
QM_SCENE_BENCH(battleFiveCombo, "battle/five-combo") {
    if (enterFirstBattle(stage))
        playFiveComboTurn();
}
