/*
 * Routes a troop's active or leader skill to its targets in the current battle. Both paths read
 * the id from the battle, drop ids that make no skill, ask skillTargets for the receivers and let
 * applyToTargets hand the id to each. canUseActiveSkill is a separate question over the same
 * target list; useActiveSkill does not ask it again, so the caller has to. Without a current
 * battle nothing is applied.
 */
#include "battle/skills/DSkillManager.h"

#include "battle/skills/DSkill.h"
#include "battle/skills/DSkillBattle.h"
#include "battle/skills/DTroopSKillManager.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {
DSkillManager* g_manager = nullptr;

bool targetsEnemyRow(int id) {
    return (id >= 100 && id <= 199) || (id >= 300 && id <= 499);
}
bool targetsTroop(int id) {
    return id <= 99 || (id >= 500 && id <= 799);
}
} // namespace

DSkillManager* DSkillManager::sharedManager() {
    if (!g_manager) {
        g_manager = new DSkillManager();
        ccRegisterWorldPurge("DSkillManager", kCCPurgeScreens, &DSkillManager::purge);
    }
    return g_manager;
}

void DSkillManager::purge() {
    // Clears the pointer as well, so the next sharedManager call builds and registers a new
    // manager.
    CC_SAFE_RELEASE_NULL(g_manager);
}

std::vector<DTroop*> DSkillManager::skillTargets(DTroop* troop, int id) {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle)
        return {};
    if (targetsEnemyRow(id))
        return battle->enemies();
    if (targetsTroop(id))
        return {troop};
    if (id >= 900 && id <= 999)
        return {};
    // What is left is 200-299, 800-899 and 1000 upwards.
    return {battle->team()};
}

void DSkillManager::applyToTargets(const std::vector<DTroop*>& targets, int id, bool asRunning) {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle)
        return;
    for (DTroop* target : targets) {
        if (!target)
            continue;
        if (asRunning)
            battle->addSkillEffect(target, id);
        else
            battle->updateSkill(target, id);
    }
}

bool DSkillManager::canUseActiveSkill(DTroop* troop) {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle || !troop)
        return false;
    int id = battle->activeSkillOf(troop);
    if (id < 1)
        return false;
    // The tens digit is the source type that DSkill_Item_ChangeElement reads: 1534 asks for a gem
    // of type 3. Ids 1000-1499 go on to the list check below.
    if (id >= 1500)
        return battle->hasGemOfType((id % 100) / 10);
    // Returns before the list check, so a heal already running does not block another.
    if (id >= 700 && id <= 799)
        return battle->teamHP() < battle->teamMaxHP();
    // An id that makes no skill has no type code to clash: it may be used
    // (and does nothing).
    DSkill* probe = DSkill::create(troop, id);
    if (!probe)
        return true;
    // One refusal is enough: if a single enemy of the row cannot take the poison, the skill cannot
    // be used at all. The probe is only compared, never added to a list.
    for (DTroop* target : skillTargets(troop, id)) {
        DTroopSKillManager* list = target ? battle->skillListOf(target) : nullptr;
        if (list && !list->canAddSkill(probe))
            return false;
    }
    return true;
}

void DSkillManager::useActiveSkill(DTroop* troop) {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle || !troop)
        return;
    int id = battle->activeSkillOf(troop);
    if (id <= 0)
        return;
    if (!DSkill::makesSkill(id)) {
        CCLOGDEBUG("active skill %d has no effect", id);
        return;
    }
    applyToTargets(skillTargets(troop, id), id, true);
}

void DSkillManager::applyPassiveSkill(DTroop* troop) {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle || !troop)
        return;
    int id = battle->passiveSkillOf(troop);
    if (id <= 0)
        return;
    if (!DSkill::makesSkill(id)) {
        CCLOGDEBUG("leader skill %d has no effect", id);
        return;
    }
    // The last argument picks the entry: addSkillEffect for 800 and 801, updateSkill for the rest.
    applyToTargets(skillTargets(troop, id), id, id == 800 || id == 801);
}
