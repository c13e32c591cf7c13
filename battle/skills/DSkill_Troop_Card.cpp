// The troop skills that strengthen the team's cards: attack raise and second
// hit.
#include <algorithm>

#include "battle/skills/DSkill_Troop.h"
#include "battle/skills/DSkillBattle.h"

void DSkill_Troop_pAttack::initWithId() {
    m_remainingRounds = kSkillRoundsPermanent;
    int id = m_skillId;
    if (id >= 500 && id <= 509) {
        m_percent = id <= 504 ? 150 : 200;
        // Two runs of five elements: 507 is past 504, so 200 percent, and 7 % 5 = 2, thunder. The
        // second element stays -1.
        m_firstElement = (id - 500) % 5; // water, fire, thunder, light, dark
        return;
    }
    // Holds for the four pairs 510-513; the default case takes it back.
    m_percent = 150;
    switch (id) {
    case 510:
        m_firstElement = 1, m_secondElement = 0;
        break;
    case 511:
        m_firstElement = 2, m_secondElement = 0;
        break;
    case 512:
        m_firstElement = 1, m_secondElement = 2;
        break;
    case 513:
        m_firstElement = 4, m_secondElement = 3;
        break;
    default:
        // Zero percent makes apply and end return early, so an unlisted id never touches a card's
        // attack.
        m_percent = 0;
        m_remainingRounds = 0;
        break;
    }
}

bool DSkill_Troop_pAttack::raises(int element) const {
    // The check for element >= 0 matters: an element of -1 would otherwise match an unset
    // m_secondElement.
    return element >= 0 && (element == m_firstElement || element == m_secondElement);
}

void DSkill_Troop_pAttack::apply() {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle || m_percent <= 0)
        return;
    for (DTroop* troop : battle->teamRow()) {
        if (!raises(battle->elementOf(troop)))
            continue;
        // Worked out from the base attack, not the current one, so applying again changes nothing.
        // A base of 200 at 150 percent gives 300; a card already at 400 keeps 400.
        float raised = static_cast<float>(battle->baseAttackOf(troop) * static_cast<float>(m_percent) * 0.01);
        battle->setAttack(troop, std::max(battle->attackOf(troop), raised));
    }
}

void DSkill_Troop_pAttack::end() {
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle || m_percent <= 0)
        return;
    for (DTroop* troop : battle->teamRow())
        if (raises(battle->elementOf(troop)))
            battle->setAttack(troop, battle->baseAttackOf(troop));
}

void DSkill_Troop_pMutipleHit::initWithId() {
    switch (m_skillId) {
    case 600:
        m_percent = 50;
        break;
    case 601:
        m_percent = 200;
        break;
    case 602:
        m_percent = 500;
        break;
    default:
        m_percent = 0;
        break;
    }
    // Rounds follow the percentage, so an id without an entry does not stay as a permanent skill.
    m_remainingRounds = m_percent > 0 ? kSkillRoundsPermanent : 0;
}

void DSkill_Troop_pMutipleHit::apply() {
    DSkillBattle* battle = DSkillBattle::current();
    if (battle && m_percent > 0)
        battle->setMultiHit(m_holder, static_cast<float>(m_percent));
}

void DSkill_Troop_pMutipleHit::end() {
    // Restores the holder's base value rather than 0, which keeps a second hit the card has by
    // itself.
    DSkillBattle* battle = DSkillBattle::current();
    if (battle && m_percent > 0)
        battle->setMultiHit(m_holder, battle->baseMultiHitOf(m_holder));
}
