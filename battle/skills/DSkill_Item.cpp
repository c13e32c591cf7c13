#include "battle/skills/DSkill_Item.h"

#include <vector>

#include "battle/skills/DSkillBattle.h"
#include "common/GameRandom.h"
#include "engine/support/CCLog.h"

namespace {

constexpr int kGemTypes = 6; // water, fire, thunder, light, dark, heart

int drawAmong(const std::vector<int>& choices) {
    if (choices.empty())
        return -1;
    return choices[GameRandom::shared()->logic().below(static_cast<uint32_t>(choices.size()))];
}

} // namespace

void DSkill_Item_MoveDuration::initWithId() {
    m_seconds = m_skillId == 1000 ? 2.0f : m_skillId == 1001 ? 3.0f : 0.0f;
    m_remainingRounds = m_seconds > 0 ? kSkillRoundsLong : 0;
}

void DSkill_Item_MoveDuration::apply() {
    // An id without a time must not leave the player a turn without drag time.
    if (m_seconds <= 0)
        return;
    if (DSkillBattle* battle = DSkillBattle::current())
        battle->setMoveTime(m_seconds);
}

void DSkill_Item_MoveDuration::end() {
    if (m_seconds <= 0)
        return;
    if (DSkillBattle* battle = DSkillBattle::current())
        battle->resetMoveTime();
}

void DSkill_Item_Freeze::initWithId() {
    m_seconds = m_skillId == 1100 ? 5.0f : m_skillId == 1101 ? 10.0f : 0.0f;
    m_remainingRounds = m_seconds > 0 ? 1 : 0;
}

void DSkill_Item_Freeze::activate() {
    if (m_seconds <= 0)
        return;
    if (DSkillBattle* battle = DSkillBattle::current())
        battle->startFreeze(m_seconds);
}

void DSkill_Item_ChangeElement::initWithId() {
    m_remainingRounds = 0;
    int digits = m_skillId % 100;
    m_targetType = m_skillId % 10;
    m_randomSource = digits >= 60;
    m_sourceType = m_randomSource ? -1 : digits / 10;
}

void DSkill_Item_ChangeElement::activate() {
    // The draws happen here, not when the skill is made, so a usability probe
    // never moves the logic stream.
    // A target digit of 6 or more names no gem: it is drawn, in both forms,
    // rather than turning gems into a type the board cannot show.
    if (m_targetType >= kGemTypes)
        m_targetType = static_cast<int>(GameRandom::shared()->logic().below(kGemTypes));
    DSkillBattle* battle = DSkillBattle::current();
    if (m_randomSource) {
        // Only types on the board and other than the target can be the source.
        std::vector<int> sources;
        for (int type = 0; type < kGemTypes; ++type)
            if (type != m_targetType && battle && battle->hasGemOfType(type))
                sources.push_back(type);
        m_sourceType = drawAmong(sources);
        if (m_sourceType < 0) {
            CCLOGWARN("element change %d: no gem of another type than %d on the board, nothing changes",
                      m_skillId, m_targetType);
            return;
        }
    } else if (m_sourceType == m_targetType) {
        std::vector<int> targets;
        for (int type = 0; type < kGemTypes; ++type)
            if (type != m_sourceType)
                targets.push_back(type);
        m_targetType = drawAmong(targets);
    }
    if (battle)
        battle->changeGemType(m_sourceType, m_targetType);
}
