#pragma once
// DSkill: one effect of a card's skill in battle. The integer id alone chooses
// the class, its strength, its duration and its targets; card data carries only
// ids. A skill lives in one troop's skill list (DTroopSKillManager), which
// activates it when it is added, ticks it once per round and ends it.
//
// Id ranges (first match decides; an id of 0 or less is no skill):
//   1-99 attack, 100-199 poison, 200-299 damage reduction, 300-399 delayed
//   enemy turns, 400-499 lowered defence, 500-599 attack raise, 600-699 second
//   hit, 700-799 heal, 800-899 revive, 900-999 none, 1000-1099 move time,
//   1100-1199 freeze, 1200-1999 element change, 2000-2999 no effect, 3000+ none.
//
// The holder (not retained) is the troop whose list holds the skill: the card
// that used it, each enemy, or the team. Effects reach the battle through
// DSkillBattle. Main thread only.
#include "engine/support/CCObject.h"

class DTroop;

// Type codes: an active skill is refused while one of its targets already
// runs a skill of the same code (DTroopSKillManager::canAddSkill).
enum DSkillTypeCode {
    kSkillTypeNone = 0,
    kSkillTypeReborn = 4,
    kSkillTypeRound = 5,
    kSkillTypePoison = 6,
    kSkillTypeDefence = 8,
    kSkillTypeDamageReduce = 9,
    kSkillTypeFreeze = 10,
    kSkillTypeChangeElement = 11,
    kSkillTypeMoveDuration = 12,
};

// "Permanent": never runs out while a battle lasts.
constexpr int kSkillRoundsPermanent = 2147483646;
// The long duration some tables give instead.
constexpr int kSkillRoundsLong = 9999999;

class DSkill : public CCObject {
public:
    // The class for the id, with holder and id stored and initWithId run;
    // autoreleased. Null for ids that make no skill (0 or less, 900-999, 3000
    // and up).
    static DSkill* create(DTroop* holder, int id);
    // Whether create makes a skill for the id.
    static bool makesSkill(int id);

    // Reads the id and sets the class's values and remaining rounds.
    virtual void initWithId() {}
    // Once, when the skill joins a running list: apply.
    virtual void activate() { apply(); }
    // One round of effect: one round fewer.
    virtual void apply() { --m_remainingRounds; }
    // Undoes the effect.
    virtual void end() {}
    // Active: apply and true; else end and false.
    virtual bool tick();
    virtual bool isActive() const { return m_remainingRounds > 0; }

    int getRemainingRounds() const { return m_remainingRounds; }
    void setRemainingRounds(int rounds) { m_remainingRounds = rounds; }
    int getSkillId() const { return m_skillId; }
    int getTypeCode() const { return m_typeCode; }
    DTroop* getHolder() const { return m_holder; }

protected:
    explicit DSkill(int typeCode = kSkillTypeNone) : m_typeCode(typeCode) {}

    int m_remainingRounds = 0;
    int m_skillId = 0;
    int m_typeCode = kSkillTypeNone;
    DTroop* m_holder = nullptr;
};

// Troop skills (ids 1-899) and board skills (1000-1999): families without
// members of their own.
class DSkill_Troop : public DSkill {
protected:
    using DSkill::DSkill;
};

class DSkill_Item : public DSkill {
protected:
    using DSkill::DSkill;
};

// Ids 2000-2999: a skill that does nothing.
class DSkill_Player : public DSkill {
public:
    DSkill_Player() = default;
};
