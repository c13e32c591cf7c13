// The troop skills that act on the team as a whole: damage reduction, heals
// and the revive.
#include "battle/skills/DSkill_Troop.h"
#include "battle/skills/DSkillBattle.h"
#include "battle/combat/ElementRules.h"

namespace {

enum { kWater = 0, kFire = 1, kThunder = 2, kLight = 3, kDark = 4, kAll = -1, kNone = -1 };

struct ReduceValues {
    int percent;
    int first;
    int second;
    int rounds;
};

ReduceValues reduceValuesFor(int id) {
    switch (id) {
    case 200:
        return {50, kAll, kNone, 3};
    case 201:
        return {10, kAll, kNone, kSkillRoundsPermanent};
    case 202:
        return {20, kAll, kNone, kSkillRoundsPermanent};
    case 213:
        return {50, kAll, kNone, 5};
    case 214:
        return {30, kWater, kFire, kSkillRoundsPermanent};
    case 215:
        return {30, kThunder, kWater, kSkillRoundsPermanent};
    case 216:
        return {30, kThunder, kFire, kSkillRoundsPermanent};
    case 217:
        return {30, kDark, kLight, kSkillRoundsPermanent};
    case 218:
        return {50, kWater, kFire, kSkillRoundsPermanent};
    case 219:
        return {50, kThunder, kWater, kSkillRoundsPermanent};
    case 220:
        return {50, kThunder, kFire, kSkillRoundsPermanent};
    case 221:
        return {50, kDark, kLight, kSkillRoundsPermanent};
    default:
        break;
    }
    if (id >= 203 && id <= 212) {
        // Pairs per element, water to dark: 30 % then 50 %.
        int offset = id - 203;
        return {offset % 2 == 0 ? 30 : 50, offset / 2, kNone, kSkillRoundsPermanent};
    }
    return {0, kAll, kNone, 0};
}

struct HealValues {
    int amount;  // fixed heal, or 0 when a percentage of the card's recovery
    int percent; // of the card's own base recovery
    int rounds;
    bool healsFirst;
};

HealValues healValuesFor(int id) {
    switch (id) {
    case 700:
        return {0, 500, 0, true};
    case 701:
        return {0, 1000, 0, true};
    case 702:
        return {300, 0, 0, true};
    case 703:
        return {500, 0, 0, true};
    // Kept as it stands: no rounds and a clear flag, so it ends before any
    // apply that would heal. Using it spends the charge and heals nothing.
    case 704:
        return {9999999, 0, 0, false};
    case 705:
        return {0, 5, kSkillRoundsLong, false};
    case 706:
        return {0, 10, kSkillRoundsLong, false};
    case 707:
        return {2000, 0, 0, true};
    case 708:
        return {0, 50, kSkillRoundsLong, false};
    case 709:
        return {0, 300, kSkillRoundsLong, false};
    case 710:
        return {0, 500, kSkillRoundsLong, false};
    default:
        return {0, 0, 0, true};
    }
}

} // namespace

void DSkill_Troop_DamageReduce::initWithId() {
    ReduceValues values = reduceValuesFor(m_skillId);
    m_percent = values.percent;
    m_firstElement = values.first;
    m_secondElement = values.second;
    m_remainingRounds = values.rounds;
}

void DSkill_Troop_DamageReduce::apply() {
    DSkill::apply();
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle)
        return;
    battle->setDamageReduction(m_firstElement, m_percent);
    if (m_secondElement != -1)
        battle->setDamageReduction(m_secondElement, m_percent);
}

void DSkill_Troop_DamageReduce::end() {
    // Clears every reduction; the team then lets a reduction still running
    // put its values back.
    if (DSkillBattle* battle = DSkillBattle::current())
        battle->resetDamageReduction();
}

void DSkill_Troop_AddHP::initWithId() {
    HealValues values = healValuesFor(m_skillId);
    m_percent = values.percent;
    m_amount = values.amount;
    m_remainingRounds = values.rounds;
    m_healOnApply = values.healsFirst;
    if (m_percent > 0) {
        DSkillBattle* battle = DSkillBattle::current();
        float recover = battle && m_holder ? battle->baseRecoverOf(m_holder) : 0.0f;
        m_amount = saturateToInt(static_cast<float>(m_percent) * recover * 0.01);
    }
}

void DSkill_Troop_AddHP::apply() {
    DSkill::apply();
    if (!m_healOnApply) {
        // The apply right after activation only arms the per-round heal.
        m_healOnApply = true;
        return;
    }
    DSkillBattle* battle = DSkillBattle::current();
    if (battle && m_amount > 0)
        battle->healTeam(m_amount);
}

void DSkill_Troop_Reborn::initWithId() {
    if (m_skillId == 800 || m_skillId == 801) {
        m_healAmount = 1;
        m_threshold = m_skillId == 800 ? 0.7f : 0.4f;
    }
    m_remainingRounds = kSkillRoundsLong;
    DSkillBattle* battle = DSkillBattle::current();
    float maxHP = battle ? battle->teamMaxHP() : 0.0f;
    // A team without maximum HP has no share to keep.
    m_lastShare = maxHP > 0 ? battle->teamHP() / maxHP : 0.0f;
}

void DSkill_Troop_Reborn::apply() {
    // Once it has saved the team it waits for its end at the next tick: a
    // second blow in the same enemy phase is not saved again.
    if (!isActive())
        return;
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle)
        return;
    float hp = battle->teamHP();
    if (hp <= 0 && m_lastShare >= m_threshold) {
        if (m_healAmount > 0)
            battle->healTeam(m_healAmount);
        m_remainingRounds = -1;
        return;
    }
    float maxHP = battle->teamMaxHP();
    m_lastShare = maxHP > 0 ? hp / maxHP : 0.0f;
}
