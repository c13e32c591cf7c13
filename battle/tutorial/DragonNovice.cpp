#include "battle/tutorial/DragonNovice.h"

#include "battle/Dragon.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/tutorial/Novice.h"
#include "common/popups/DAlert.h"
#include "engine/actions/CCActionInstant.h"
#include "net/resources/LocalizedStrings.h"
#include "engine/support/CCWorldReset.h"

namespace {
DragonNovice* g_novice = nullptr;
} // namespace

DragonNovice* DragonNovice::shared() {
    if (!g_novice) {
        ccRegisterWorldPurge("DragonNovice", kCCPurgeScreens, &DragonNovice::purge);
        g_novice = new DragonNovice();
        if (!Dragon::noInstance())
            Dragon::sharedDragon()->addChild(g_novice);
    }
    return g_novice;
}

void DragonNovice::purge() {
    DragonNovice* old = g_novice;
    g_novice = nullptr;
    if (!old)
        return;
    old->removeFromParentAndCleanup(true);
    old->release();
}

bool DragonNovice::active() {
    return Novice::sharedNovice()->isActive();
}

bool DragonNovice::at(int main, int single) {
    return Novice::sharedNovice()->isStep(main, single);
}

void DragonNovice::advance() {
    Novice::sharedNovice()->nextSingleStep();
}

bool DragonNovice::onBattleStart() {
    return active() && at(0, 1);
}

bool DragonNovice::isScriptedBoard() {
    if (!active())
        return false;
    Novice* novice = Novice::sharedNovice();
    return novice->isMainStep(0) || novice->isMainStep(1) || novice->isMainStep(3);
}

bool DragonNovice::holdCombatStep() {
    if (!active() || !at(0, 14))
        return false;
    advance();
    return true;
}

void DragonNovice::onEnemyHitsLanded() {
    if (active() && (at(0, 16) || at(3, 3) || at(6, 6)))
        advance();
}

bool DragonNovice::isAttackFollowUpAllowed() {
    return !(active() && at(3, 3));
}

bool DragonNovice::isWaveAdvanceAllowed() {
    return !(active() && (at(0, 15) || at(3, 4)));
}

void DragonNovice::onWaveEntered() {
    if (!active())
        return;
    static const int steps[][2] = {{0, 3}, {0, 17}, {1, 2}, {3, 0}, {3, 5}, {5, 0}, {6, 2}, {6, 8}};
    for (const auto& step : steps) {
        if (at(step[0], step[1])) {
            advance();
            return;
        }
    }
}

void DragonNovice::onPlayerTurn() {
    if (active() && at(1, 7))
        advance();
}

void DragonNovice::onTeamHealed() {
    if (active() && at(1, 11))
        advance();
}

void DragonNovice::prepareLeaderSkill(DPlayerTroop* troop, int index) {
    if (troop && index == 0 && active() && Novice::sharedNovice()->isMainStep(6))
        troop->turnCounter = troop->turnPeriod;
}

void DragonNovice::onSkillApplied() {
    if (active() && at(6, 5))
        advance();
}

bool DragonNovice::isSkillFollowUpAllowed() {
    return !(active() && at(6, 6));
}

bool DragonNovice::isPauseAllowed() {
    return !active();
}

bool DragonNovice::offerFreeRevive() {
    if (!active())
        return true;
    DAlert::show(getLocalizedString("继续游戏？").c_str(),
                 getLocalizedString("由于这次是任务练习中,所以特别免费的为你恢复HP! "
                                    "\n注意：当HP值很少时，要及时消除【红色桃心】方块用以恢复HP！")
                     .c_str(),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DragonNovice::onFreeReviveOk)), nullptr,
                 false, DAlert::kMiddle);
    return false;
}

void DragonNovice::onFreeReviveOk() {
    if (!Dragon::noInstance())
        Dragon::sharedDragon()->revive();
}

void DragonNovice::onBattleLeft() {
    if (active())
        Novice::sharedNovice()->reportProgress();
}
