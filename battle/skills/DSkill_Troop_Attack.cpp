/*
 * Turns an attack skill's id into damage and deals it through the battle. initWithId copies the
 * id's table row into the fields, and apply later chooses between two routes: a maximum HP share
 * taken from each enemy, or one damage figure passed to skillAttack.
 */
#include "battle/skills/DSkill_Troop.h"

#include "battle/skills/DSkillBattle.h"
#include "battle/combat/ElementRules.h"

namespace {

// A row sets at most one of the three numbers; all zero means no effect.
struct AttackValues {
    bool all;
    int fixed;
    int attackPercent;
    int maxHPPercent;
};

AttackValues attackValuesFor(int id) {
    if (id >= 1 && id <= 9)
        return {true, 0, 300, 0};
    if (id >= 10 && id <= 19)
        return {true, 0, 500, 0};
    if (id >= 20 && id <= 25)
        return {true, 0, 1000, 0};
    if (id >= 26 && id <= 30)
        return {true, 0, 1500, 0};
    if (id >= 31 && id <= 39)
        return {true, 1000, 0, 0};
    if (id >= 40 && id <= 45)
        return {true, 3000, 0, 0};
    if (id >= 46 && id <= 49)
        return {true, 20000, 0, 0};
    // Indexed from id 50, so 52 gives 1000 percent; 55-59 match no range and fall through to the
    // empty row.
    static const int kOneTarget[] = {300, 500, 1000, 1500, 3000};
    if (id >= 50 && id <= 54)
        return {false, 0, kOneTarget[id - 50], 0};
    static const int kMaxHP[] = {30, 60, 80};
    if (id >= 60 && id <= 62)
        return {true, 0, 0, kMaxHP[id - 60]};
    if (id == 70)
        return {true, 20000, 0, 0};
    return {false, 0, 0, 0};
}

} // namespace

void DSkill_Troop_Attack::initWithId() {
    AttackValues values = attackValuesFor(m_skillId);
    m_allEnemies = values.all;
    m_fixedDamage = values.fixed;
    m_attackPercent = values.attackPercent;
    m_maxHPPercent = values.maxHPPercent;
    m_remainingRounds = 0;
}

void DSkill_Troop_Attack::apply() {
    DSkill::apply();
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle)
        return;
    // This route must return, as its rows have no other damage to deal.
    if (m_maxHPPercent != 0) {
        for (DTroop* enemy : battle->enemies())
            battle->takePercentDamage(enemy, m_maxHPPercent, m_holder);
        return;
    }
    int damage = m_fixedDamage;
    // An attack of 250 at 300 percent gives 750.
    if (m_attackPercent > 0)
        damage = saturateToInt(battle->attackOf(m_holder) * static_cast<float>(m_attackPercent) * 0.01);
    // Ids without a table entry have no damage at all: they must not land a
    // hit that the defence rule would raise to its minimum of 1.
    if (damage <= 0)
        return;
    battle->skillAttack(m_holder, damage, m_allEnemies);
}
