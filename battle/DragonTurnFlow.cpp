// The battle layer's loop of waves and turns, its saves and its leave.
#include "battle/DSceneInfoManager.h"
#include "battle/Dragon.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/combat/DCombatInfo.h"
#include "battle/combat/DCombatManager.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/skills/DSkillManager.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/SoundManager.h"
#include "common/pages/Navigator.h"
#include "common/scene/GameScene.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "game/battle/BattleSession.h"
#include "game/battle/SavedBattle.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/RoundInfo.h"

namespace {

// The banner's own time before the wave's enemies come in.
constexpr float kBannerSeconds = 1.6f;
// The player's turn follows the enemies' arrival by this much.
constexpr float kTurnAfterEntry = 0.1f;
// After the last enemy of a round fell, the next round waits this on top of
// the turn's animations.
constexpr float kNextRoundPause = 0.9999f;
// A skill that downed the last enemy: the next wave after this.
constexpr float kNextRoundAfterSkill = 1.4666f;

void post(const char* name, CCObject* object = nullptr) {
    CCNotificationCenter::sharedNotificationCenter()->postNotification(name, object);
}

} // namespace

float Dragon::attackWait(DCombatInfo* info) {
    if (!info)
        return 0.f;
    const int a = info->attackCount;
    const int b = info->enemyAttackCount;
    if (info->healing && a == 0 && b == 0)
        return 0.63327f;
    const double team = a > 0 ? (a - 1) * 0.03333 * 5 + 0.233331 + 0.63327 : 0.0;
    const double enemy = b > 0 ? (b - 1) * 0.1333 + 0.2 + 0.6 : 0.0;
    return static_cast<float>(team + enemy);
}

void Dragon::start() {
    if (!isCurrent())
        return;
    if (DragonNovice::shared()->onBattleStart())
        return; // the tutorial drives this battle's start
    // A resumed battle whose round was already won moves on.
    if (roundIsOver() && getMission())
        getMission()->nextRound();
    // The state goes to disk in one snapshot with the mission and the board
    // the wave start saves: a restart never finds a battle claimed without
    // them. Written before the wave starts, so the clear's state 1 of a
    // battle resumed after its last enemy fell is not written over.
    CCUserSettings::FlushGroup together;
    SavedBattle::setSavedState(SavedBattle::kStateFighting);
    startWave();
}

void Dragon::startWave() {
    if (!isCurrent() || !getMission())
        return;
    if (!DragonNovice::shared()->isWaveAdvanceAllowed())
        return;
    const int count = stageCount();
    const int index = roundIndex();
    if (index == count) {
        SavedBattle::setSavedState(SavedBattle::kStateCleared);
        post("FightState", CCNode::node());
        if (m_sceneInfo)
            m_sceneInfo->showClear();
        SoundManager::instance()->playEffect37();
    } else if (count - index < 0) {
        return;
    } else {
        RoundInfo* round = currentRound();
        if (!round || !round->getSoldiers() || round->getSoldiers()->count() == 0) {
            // The server sent fewer rounds than it counts, or a round nobody
            // fights in: the battle cannot go on, so it ends as if left.
            CCLOGERROR("the mission %d has no fighters for round %d of %d; the battle ends",
                       getMission()->getCodenum(), index + 1, count);
            leave();
            return;
        }
        const float wait = m_sceneInfo ? m_sceneInfo->showWaveBanner() : DSceneInfoManager::bannerWait(index);
        runCallAfterDelay(this, wait + kBannerSeconds, callfunc_selector(Dragon::delayedSpawnWave));
        runCallAfterDelay(this, wait + kBannerSeconds + kTurnAfterEntry,
                          callfunc_selector(Dragon::delayedNextTurn));
        runCallAfterDelay(this, wait + kBannerSeconds, callfunc_selector(Dragon::delayedWaveEntered));
    }
    if (m_enemyRow)
        m_enemyRow->collectDrops();
    saveProgress();
}

void Dragon::delayedSpawnWave() {
    if (isCurrent() && m_enemyRow)
        m_enemyRow->spawnWave();
}

void Dragon::delayedWaveEntered() {
    if (isCurrent())
        DragonNovice::shared()->onWaveEntered();
}

void Dragon::delayedNextTurn() {
    if (isCurrent())
        nextTurn();
}

void Dragon::delayedNextRound() {
    if (isCurrent())
        nextRound();
}

void Dragon::startPlayerTurn() {
    post("PlayerControll");
    DItemLogicManager::sharedManager()->resetTurn();
    post("FightState", CCNode::node());
    DragonNovice::shared()->onPlayerTurn();
    // The enemies' strikes land after the attack's save: the turn as the
    // player gets it is what a restart resumes.
    saveProgress();
}

void Dragon::afterAttack(DCombatInfo* info) {
    if (!isCurrent())
        return;
    const float wait = attackWait(info);
    if (allEnemiesDead()) {
        if (!DragonNovice::shared()->isAttackFollowUpAllowed())
            return;
        runCallAfterDelay(this, wait + kNextRoundPause, callfunc_selector(Dragon::delayedNextRound));
    } else {
        runCallAfterDelay(this, wait, callfunc_selector(Dragon::delayedNextTurn));
    }
    saveProgress();
}

void Dragon::nextRoundAfterSkill() {
    if (isCurrent())
        runCallAfterDelay(this, kNextRoundAfterSkill, callfunc_selector(Dragon::delayedNextRound));
}

void Dragon::nextRound() {
    if (!isCurrent() || !getMission())
        return;
    getMission()->nextRound();
    startWave();
}

void Dragon::nextTurn() {
    if (!isCurrent())
        return;
    if (m_team && m_team->isDead())
        gameOver();
    else
        startPlayerTurn();
}

void Dragon::gameOver() {
    saveProgress();
    if (m_sceneInfo)
        m_sceneInfo->showGameOver();
    SoundManager::instance()->playEffect39();
}

void Dragon::revive() {
    if (!isCurrent())
        return;
    if (m_team)
        m_team->healFull();
    nextTurn();
    if (m_sceneInfo)
        m_sceneInfo->hideGameOver();
    saveProgress();
    DItemLogicManager::sharedManager()->startRevivalRefills();
    if (stageCount() - roundIndex() == 1)
        SoundManager::instance()->playBossMusic();
    else
        SoundManager::instance()->playBattleMusic();
}

void Dragon::delayedRevive() {
    revive();
}

void Dragon::offerReviveAgain() {
    if (isCurrent() && m_sceneInfo)
        m_sceneInfo->offerRevive();
}

void Dragon::saveProgress() {
    // The mission and the board go to disk together: a resume never meets a
    // board of another turn.
    CCUserSettings::FlushGroup together;
    const bool resumable = MissionManager::sharedManager()->saveMissionProgress();
    saveBoardLayout();
    // A running battle whose mission the store could not take claims none:
    // the restart would look for it and find nothing.
    if (!resumable && SavedBattle::getSavedState() == SavedBattle::kStateFighting) {
        CCLOGERROR("its progress cannot be saved; a restart will not come back into it");
        SavedBattle::setSavedState(SavedBattle::kStateNone);
    }
}

void Dragon::leave() {
    if (m_left)
        return;
    // The layer lives on in the running scene until the menus replace it.
    retain();
    autorelease();
    BattleSession* session = m_session;
    if (session)
        session->retain();
    DragonViewHost::uninstall(this);
    purgeAll();
    m_left = true;
    stopAllActions();
    if (session) {
        session->writeLeaveState();
        session->release();
    } else {
        SavedBattle::setSavedState(SavedBattle::kStateLeft);
        MissionManager::sharedManager()->endCurrentMission();
        SavedBattle::clearBoardLayout();
    }
    SoundManager::instance()->playMainMusic();
    GameScene::returnToMenus();
}

void Dragon::leaveAfterExit() {
    if (m_left)
        return;
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile("AttackEffect_0.plist");
    leave();
}

void Dragon::leaveAfterTutorial() {
    if (m_left)
        return;
    DragonNovice::shared()->onBattleLeft();
    leave();
}

void Dragon::purgeAll() {
    Dragon::purge();
    DCombatManager::purge();
    DItemLogicManager::purge();
    DSkillManager::purge();
    if (Navigator::exists())
        Navigator::shared()->setCurrentGroup(nullptr);
    DragonNovice::purge();
    CCUserSettings::purgeSharedUserSettings();
}

void Dragon::fillBoard() {
    const std::string saved = SavedBattle::getSavedLayout();
    // Once per battle, and only when one comes back after the game stopped.
    if (!saved.empty())
        CCLOGINFO("resumed at round %d of %d on the board it was left with (%s)", roundIndex() + 1,
                  stageCount(), saved.c_str());
    DItemLogicManager::sharedManager()->fillBoard(saved);
}

void Dragon::saveBoardLayout() {
    if (!DItemLogicManager::hasInstance())
        return;
    SavedBattle::saveBoardLayout(DItemLogicManager::sharedManager()->layoutText());
}
