#include "battle/GameLayerHooksInstall.h"

#include "battle/Dragon.h"
#include "battle/tutorial/Novice.h"
#include "cards/CardScreenHooks.h"
#include "common/GameLayerHooks.h"

void installGameLayerHooks() {
    GameLayerHooks& hooks = gameLayerHooks();
    hooks.tutorialMainStep = [] { return Novice::sharedNovice()->getMainStep(); };
    hooks.savedBattleState = [] { return Dragon::getSavedState(); };
    installCardScreenHooks();
}
