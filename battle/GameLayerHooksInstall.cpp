#include "battle/GameLayerHooksInstall.h"

#include "battle/Dragon.h"
#include "battle/tutorial/Novice.h"
#include "common/GameLayerHooks.h"
#include "missions/Taskgroup.h"

void installGameLayerHooks() {
    GameLayerHooks& hooks = gameLayerHooks();
    hooks.tutorialMainStep = [] { return Novice::sharedNovice()->getMainStep(); };
    hooks.savedBattleState = [] { return Dragon::getSavedState(); };
    Taskgroup::registerRootPage();
}
