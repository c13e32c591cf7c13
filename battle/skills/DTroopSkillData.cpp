/*
 * Pairs a retained skill with the icon that shows it, so that one clear drops both.
 */
#include "battle/skills/DTroopSkillData.h"

#include "battle/skills/DSkill.h"
#include "battle/skills/DSkillBattle.h"
#include "battle/skills/DSkillDisplay.h"

DTroopSkillData::~DTroopSkillData() {
    CC_SAFE_RELEASE(m_skill);
}

DTroopSkillData* DTroopSkillData::create(DTroop* holder, int id) {
    DSkill* skill = DSkill::create(holder, id);
    if (!skill)
        return nullptr;
    auto* data = new DTroopSkillData();
    data->autorelease();
    data->m_skill = skill;
    skill->retain();
    if (DSkillBattle* battle = DSkillBattle::current())
        data->m_icon = battle->showBuffIcon(holder, skill->getRemainingRounds(), id);
    return data;
}

// Both pointers are null afterwards, so a second call does nothing and the destructor has no skill
// left to release.
void DTroopSkillData::clear() {
    if (m_icon) {
        m_icon->removeFromParentAndCleanup(true);
        m_icon = nullptr;
    }
    CC_SAFE_RELEASE_NULL(m_skill);
}
