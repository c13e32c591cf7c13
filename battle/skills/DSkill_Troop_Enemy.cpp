// The troop skills that land on every enemy of the row: poison, delayed turns
// and lowered defence.
#include <algorithm>

#include "battle/skills/DSkill_Troop.h"
#include "battle/skills/DSkillBattle.h"

void DSkill_Troop_Poison::initWithId() {
    switch (m_skillId) {
    case 100:
        m_percent = 2;
        m_remainingRounds = 5;
        break;
    case 101:
        m_percent = 2;
        m_remainingRounds = 10;
        break;
    case 102:
        m_percent = 5;
        m_remainingRounds = 10;
        break;
    // Both values are cleared: no rounds to run and, through the check in apply, no damage.
    default:
        m_percent = 0;
        m_remainingRounds = 0;
        break;
    }
}

void DSkill_Troop_Poison::apply() {
    DSkill::apply();
    // The holder is the poisoned enemy, as skillTargets sends these ids to the enemy row. activate
    // is empty, so the damage comes from here.
    if (DSkillBattle* battle = DSkillBattle::current(); battle && m_percent > 0)
        battle->takePoisonDamage(m_holder, m_percent);
}

void DSkill_Troop_Round::initWithId() {
    // Every id of the range other than 300 delays by 5.
    m_delay = m_skillId == 300 ? 3 : 5;
    m_remainingRounds = 0;
}

void DSkill_Troop_Round::activate() {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle)
        return;
    // The icon counts down with the enemy's new countdown.
    m_remainingRounds = battle->delayEnemyTurn(m_holder, m_delay) - 1;
}

void DSkill_Troop_pDefense::initWithId() {
    m_percent = m_skillId == 400 ? 50 : m_skillId == 401 ? 75 : 0;
    m_remainingRounds = m_percent > 0 ? 5 : 0;
}

void DSkill_Troop_pDefense::apply() {
    DSkill::apply();
    if (DSkillBattle* battle = DSkillBattle::current())
        battle->setEnemyDefenceFactor(std::max(0.0f, static_cast<float>(1.0 - m_percent * 0.01)));
}

void DSkill_Troop_pDefense::end() {
    if (DSkillBattle* battle = DSkillBattle::current())
        battle->setEnemyDefenceFactor(1.0f);
}
