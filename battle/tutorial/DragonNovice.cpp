#include "battle/tutorial/DragonNovice.h"

#include "engine/support/CCWorldReset.h"

namespace {
DragonNovice* s_novice = nullptr;
}

DragonNovice* DragonNovice::shared() {
    if (!s_novice) {
        s_novice = new DragonNovice();
        s_novice->init();
        ccRegisterWorldPurge("DragonNovice", kCCPurgeScreens, &DragonNovice::purge);
    }
    return s_novice;
}

void DragonNovice::purge() {
    if (!s_novice)
        return;
    DragonNovice* novice = s_novice;
    s_novice = nullptr;
    novice->removeFromParentAndCleanup(true);
    novice->release();
}
