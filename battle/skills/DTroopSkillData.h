#pragma once
// DTroopSkillData: one running skill of a troop's list: the skill (retained)
// and its buff icon (a child of the holder's buff node, not retained; null
// for skills without an icon).
#include "engine/support/CCObject.h"

class DSkill;
class DSkillDisplay;
class DTroop;

class DTroopSkillData : public CCObject {
public:
    ~DTroopSkillData() override;

    // The skill of the id for the holder, with its icon shown; autoreleased.
    // Null when the id makes no skill (then no icon is shown either).
    static DTroopSkillData* create(DTroop* holder, int id);

    DSkill* getSkill() const { return m_skill; }
    DSkillDisplay* getIcon() const { return m_icon; }
    // Removes the icon (with clean-up) and releases the skill.
    void clear();

private:
    DTroopSkillData() = default;

    DSkill* m_skill = nullptr;
    DSkillDisplay* m_icon = nullptr;
};
