/*
 * Turns a skill id into an object of the matching class and runs its rounds. create picks the
 * class through newSkill and newTroopSkill, then fills in holder and id before the class sets
 * itself up.
 */
#include "battle/skills/DSkill.h"

#include "battle/skills/DSkill_Item.h"
#include "battle/skills/DSkill_Troop.h"

namespace {

// Expects an id from 1 to 999. The limits must stay in ascending order, as each test relies on the
// ones before it: 250 fails the first two and stops at 300.
DSkill* newTroopSkill(int id) {
    if (id < 100)
        return new DSkill_Troop_Attack();
    if (id < 200)
        return new DSkill_Troop_Poison();
    if (id < 300)
        return new DSkill_Troop_DamageReduce();
    if (id < 400)
        return new DSkill_Troop_Round();
    if (id < 500)
        return new DSkill_Troop_pDefense();
    if (id < 600)
        return new DSkill_Troop_pAttack();
    if (id < 700)
        return new DSkill_Troop_pMutipleHit();
    if (id < 800)
        return new DSkill_Troop_AddHP();
    if (id < 900)
        return new DSkill_Troop_Reborn();
    return nullptr; // 900-999 name no skill
}

DSkill* newSkill(int id) {
    // Needed before the division: -5 / 1000 is 0, which would make an attack skill.
    if (id <= 0)
        return nullptr;
    switch (id / 1000) {
    case 0:
        return newTroopSkill(id);
    case 1:
        // 1150 is neither below 1100 nor at least 1200, so it becomes the freeze.
        if (id < 1100)
            return new DSkill_Item_MoveDuration();
        if (id >= 1200)
            return new DSkill_Item_ChangeElement();
        return new DSkill_Item_Freeze();
    case 2:
        return new DSkill_Player();
    default:
        return nullptr;
    }
}

} // namespace

// Repeats the ranges of newSkill without making an object, so a new range has to be entered in
// both places.
bool DSkill::makesSkill(int id) {
    return id > 0 && id < 3000 && !(id >= 900 && id < 1000);
}

DSkill* DSkill::create(DTroop* holder, int id) {
    DSkill* skill = newSkill(id);
    if (!skill)
        return nullptr;
    skill->autorelease();
    // Both must be set before initWithId, which reads the id.
    skill->m_holder = holder;
    skill->m_skillId = id;
    skill->initWithId();
    return skill;
}

// The check comes before the effect, so a spent skill ends one tick later. With the base methods
// and 2 rounds, activate leaves 1, the first tick leaves 0 and returns true, and the second calls
// end and returns false.
bool DSkill::tick() {
    if (isActive()) {
        apply();
        return true;
    }
    end();
    return false;
}
