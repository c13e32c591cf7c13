#pragma once
// The nine troop skills (ids 1-899). Each reads its values from its id in
// initWithId; ids of a range without a table entry give a skill with no effect.
#include "battle/skills/DSkill.h"

// 1-99: damage at once (remaining rounds 0, so it acts only at activation): a
// share of the card's attack or a fixed amount through the card's skill attack
// (defence and element apply), or a share of every enemy's maximum HP that
// bypasses both.
class DSkill_Troop_Attack : public DSkill_Troop {
public:
    void initWithId() override;
    void apply() override;

    bool hitsAll() const { return m_allEnemies; }
    int fixedDamage() const { return m_fixedDamage; }
    int attackPercent() const { return m_attackPercent; }
    int maxHPPercent() const { return m_maxHPPercent; }

private:
    bool m_allEnemies = false;
    int m_fixedDamage = 0;
    int m_attackPercent = 0;
    int m_maxHPPercent = 0;
};

// 100-199: each enemy loses a share of its maximum HP per round.
class DSkill_Troop_Poison : public DSkill_Troop {
public:
    DSkill_Troop_Poison() : DSkill_Troop(kSkillTypePoison) {}
    void initWithId() override;
    void activate() override {}
    void apply() override;

    int percent() const { return m_percent; }

private:
    int m_percent = 0;
};

// 200-299: the team takes less damage from one, two or all elements.
class DSkill_Troop_DamageReduce : public DSkill_Troop {
public:
    DSkill_Troop_DamageReduce() : DSkill_Troop(kSkillTypeDamageReduce) {}
    void initWithId() override;
    void apply() override;
    void end() override;

    int percent() const { return m_percent; }
    int firstElement() const { return m_firstElement; }   // -1: all five
    int secondElement() const { return m_secondElement; } // -1: none

private:
    int m_percent = 0;
    int m_firstElement = -1;
    int m_secondElement = -1;
};

// 300-399: every enemy's attack comes later.
class DSkill_Troop_Round : public DSkill_Troop {
public:
    DSkill_Troop_Round() : DSkill_Troop(kSkillTypeRound) {}
    void initWithId() override;
    void activate() override;

    int delay() const { return m_delay; }

private:
    int m_delay = 0;
};

// 400-499: the enemy side's defence is lowered.
class DSkill_Troop_pDefense : public DSkill_Troop {
public:
    DSkill_Troop_pDefense() : DSkill_Troop(kSkillTypeDefence) {}
    void initWithId() override;
    void apply() override;
    void end() override;

    int percent() const { return m_percent; }

private:
    int m_percent = 0;
};

// 500-599: the team's cards of one or two elements attack harder (the larger
// raise wins; raises never add up).
class DSkill_Troop_pAttack : public DSkill_Troop {
public:
    void initWithId() override;
    void apply() override;
    void end() override;

    int percent() const { return m_percent; }
    int firstElement() const { return m_firstElement; }
    int secondElement() const { return m_secondElement; }

private:
    bool raises(int element) const;

    int m_percent = 0;
    int m_firstElement = -1;
    int m_secondElement = -1;
};

// 600-699: the card strikes a second time with a share of its attack.
class DSkill_Troop_pMutipleHit : public DSkill_Troop {
public:
    void initWithId() override;
    void apply() override;
    void end() override;

    int percent() const { return m_percent; }

private:
    int m_percent = 0;
};

// 700-799: heals the team, at once or every round after the first.
class DSkill_Troop_AddHP : public DSkill_Troop {
public:
    void initWithId() override;
    void apply() override;

    int amount() const { return m_amount; }
    int percent() const { return m_percent; }
    bool healsOnApply() const { return m_healOnApply; }

private:
    int m_amount = 0;
    int m_percent = 0;
    bool m_healOnApply = true;
};

// 800-899: the team survives one killing blow with 1 HP, when its HP share at
// the last round (or when the skill was added) reached the threshold.
class DSkill_Troop_Reborn : public DSkill_Troop {
public:
    DSkill_Troop_Reborn() : DSkill_Troop(kSkillTypeReborn) {}
    void initWithId() override;
    void apply() override;

    int healAmount() const { return m_healAmount; }
    float threshold() const { return m_threshold; }
    float lastShare() const { return m_lastShare; }

private:
    int m_healAmount = 0;
    float m_threshold = 0;
    float m_lastShare = 0;
};
