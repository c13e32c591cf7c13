/*
 * Resolves a turn in one synchronous pass: the team's hits are handed out first, then the round is
 * announced, the enemy phase is scheduled and the battle layer is told. One DCombatInfo travels
 * through all of it. Its attackCount is both the running order of the hits and the measure of how
 * long the enemies must wait, so hits have to be counted as they are dealt.
 */
#include "battle/combat/DCombatManager.h"

#include "battle/Dragon.h"
#include "battle/combat/DCombatInfo.h"
#include "battle/combat/DDamage.h"
#include "battle/combat/DTroopSkillList.h"
#include "battle/combat/ElementRules.h"
#include "battle/combat/NodeChildren.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/tutorial/DragonNovice.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCWorldReset.h"

namespace {
DCombatManager* g_manager = nullptr;
} // namespace

DCombatManager* DCombatManager::sharedManager() {
    if (!g_manager) {
        ccRegisterWorldPurge("DCombatManager", kCCPurgeScreens, &DCombatManager::purge);
        g_manager = new DCombatManager();
        // Team and row are read only here; a manager created while there is no Dragon keeps both
        // null until it is purged and created again.
        if (Dragon* dragon = Dragon::sharedDragon()) {
            g_manager->m_enemyRow = dragon->getEnemyRow();
            g_manager->m_team = dragon->getTeam();
        }
    }
    return g_manager;
}

void DCombatManager::purge() {
    DCombatManager* old = g_manager;
    // Cleared before the release, so a call to sharedManager during destruction cannot get the
    // dying object.
    g_manager = nullptr;
    if (old)
        old->release();
}

void DCombatManager::resolveTurn() {
    // While the tutorial holds the step, nothing of the turn runs, neither attacks nor
    // notifications.
    if (DragonNovice::shared()->holdCombatStep())
        return;
    DCombatInfo* info = runTeamAttacks();
    // A turn whose lines no card of the team answers hits nobody: its last hit
    // has landed at once (a tutorial step waits for it; the scripted boards'
    // lines are not of every team's element).
    if (m_enemyRow && m_enemyRow->pendingHits == 0)
        DragonNovice::shared()->onEnemyHitsLanded();
    // Observers see the final attackCount, but enemyAttackCount is still 0 at this point.
    CCNotificationCenter::sharedNotificationCenter()->postNotification("UpdateRound", info);
    scheduleEnemyPhase(info->attackCount);
    info->enemyAttackCount = countDueEnemies();
    // Posted without an object, which dims the gems; with no team attacks the enemy phase has no
    // delay to wait out.
    if (info->enemyAttackCount > 0 && info->attackCount == 0)
        CCNotificationCenter::sharedNotificationCenter()->postNotification("FightState");
    if (Dragon* dragon = Dragon::sharedDragon())
        dragon->afterAttack(info);
}

DCombatInfo* DCombatManager::runTeamAttacks() {
    DCombatInfo* info = DCombatInfo::create(0, false, 0);
    CCArray* troops = m_team ? m_team->getTroops() : nullptr;
    if (troops) {
        forEachChildOf(m_team->getTroopRow(), [&](CCNode* node) {
            auto* troop = dynamic_cast<DPlayerTroop*>(node);
            if (!troop || !troop->hasAttack())
                return;
            // Recovery fires at once and leaves attackCount alone, so it delays no other card.
            if (troop->element == kElementRecover) {
                info->healing = true;
                troop->fireAfter(0);
                return;
            }
            // Taken before the card's own hits raise the count: after two earlier attacks n is 2
            // and the animation starts at about 0.333 s.
            const int n = info->attackCount;
            runTroopAttacks(troop, info);
            troop->fireAfter(static_cast<float>(n * 0.03333 * 5.0));
        });
    }
    if (info->attackCount == 0 && m_enemyRow && m_enemyRow->getChildren() &&
        m_enemyRow->getChildren()->count() > 0) {
        // The row's last enemy; an empty row is not poisoned.
        auto* last = static_cast<DTroop*>(m_enemyRow->getChildren()->lastObject());
        // Poison counts as one attack though no hit is dealt, so the enemy phase waits about 1.033
        // s instead of starting at once.
        if (last->getSkillList() && last->getSkillList()->isPoisoned())
            info->attackCount = 1;
    }
    return info;
}

void DCombatManager::runTroopAttacks(DPlayerTroop* troop, DCombatInfo* info) {
    // multiHit is the second hit's strength in percent: an attack of 200 with multiHit 50 deals
    // 200, then 100.
    const int hits = troop->multiHit > 0.f ? 2 : 1;
    for (int i = 0; i < hits; ++i) {
        const int amount =
            i == 0
                ? troop->attackValue
                : saturateToInt(
                      static_cast<double>(static_cast<float>(troop->attackValue) * troop->multiHit) * 0.01);
        DDamage* damage = DDamage::create(amount, troop, info->attackCount);
        CCArray* targets = nullptr;
        if (troop->attacksAll()) {
            targets = CCArray::array();
            forEachChildOf(m_enemyRow, [&](CCNode* enemy) { targets->addObject(enemy); });
        } else {
            targets = chooseTargets(damage->copyRecord());
        }
        // A hit without a target is not counted, so the next one takes over its order and leaves
        // no gap in the timing.
        if (!targets || targets->count() == 0)
            continue;
        // Each enemy gets its own record because the damage rules rewrite the amount in place.
        // However many are struck, the hit counts as one attack.
        for (unsigned t = 0; t < targets->count(); ++t)
            static_cast<DNPCTroop*>(targets->objectAtIndex(t))->takeHit(damage->copyRecord());
        info->attackCount += 1;
        if (Dragon* dragon = Dragon::sharedDragon())
            dragon->flash(0.233331f);
    }
}

CCArray* DCombatManager::chooseTargets(DDamage* damage) {
    CCArray* result = CCArray::array();
    if (!m_enemyRow || !m_enemyRow->getChildren() || !damage)
        return result;
    CCArray* enemies = m_enemyRow->getChildren();
    // A lone enemy is taken without looking at its hp or the lock.
    if (enemies->count() == 1) {
        result->addObject(enemies->objectAtIndex(0));
        return result;
    }
    DNPCTroop* locked = m_enemyRow->getLockTarget();
    if (locked && locked->hp > 0.f) {
        result->addObject(locked);
        return result;
    }
    // Next choice is the first living enemy in row order whose estimated damage exceeds its hp; an
    // estimate equal to the hp does not qualify.
    for (unsigned i = 0; i < enemies->count(); ++i) {
        auto* enemy = static_cast<DNPCTroop*>(enemies->objectAtIndex(i));
        if (!enemy->isAlive())
            continue;
        const int estimate = applyDefence(damage->copyRecord(), enemy);
        if (static_cast<float>(estimate) > enemy->hp) {
            result->addObject(enemy);
            return result;
        }
    }
    // Otherwise the hit goes where it takes the largest share of the remaining hp: 20 on 50 hp
    // (0.4) beats 30 on 100 hp (0.3). Ties keep the earlier enemy, and if every estimate is 0 the
    // result stays empty.
    DNPCTroop* best = nullptr;
    float bestValue = 0.f;
    for (unsigned i = 0; i < enemies->count(); ++i) {
        auto* enemy = static_cast<DNPCTroop*>(enemies->objectAtIndex(i));
        if (!enemy->isAlive())
            continue;
        const float value = static_cast<float>(applyDefence(damage->copyRecord(), enemy)) / enemy->hp;
        if (value > bestValue) {
            bestValue = value;
            best = enemy;
        }
    }
    if (best)
        result->addObject(best);
    return result;
}

void DCombatManager::hitTeam(DDamage* damage) {
    if (m_team)
        m_team->takeDamage(damage);
}

float DCombatManager::enemyPhaseDelay(int attackCount) {
    if (attackCount < 1)
        return 0.f;
    // Three attacks give 0.49995 + 0.866601, about 1.367 s.
    return static_cast<float>(attackCount * 0.03333 * 5.0 + 0.233331 + 0.63327);
}

void DCombatManager::scheduleEnemyPhase(int attackCount) {
    if (m_enemyRow)
        m_enemyRow->runEnemyPhaseAfter(enemyPhaseDelay(attackCount));
}

int DCombatManager::countDueEnemies() {
    return m_enemyRow ? m_enemyRow->countDueEnemies() : 0;
}
