#pragma once
// The three board skills (ids 1000-1999), held by the team.
#include "battle/skills/DSkill.h"

// 1000-1099: the dragged gem may move longer.
class DSkill_Item_MoveDuration : public DSkill_Item {
public:
    DSkill_Item_MoveDuration() : DSkill_Item(kSkillTypeMoveDuration) {}
    void initWithId() override;
    void apply() override;
    void end() override;

    float seconds() const { return m_seconds; }

private:
    float m_seconds = 0;
};

// 1100-1199: a free-move period on the board. One round, so the skill stays
// listed (blocking a second freeze) until its second tick.
class DSkill_Item_Freeze : public DSkill_Item {
public:
    DSkill_Item_Freeze() : DSkill_Item(kSkillTypeFreeze) {}
    void initWithId() override;
    void activate() override;

    float seconds() const { return m_seconds; }

private:
    float m_seconds = 0;
};

// 1200-1999: every gem of the source type turns into the target type. Digits:
// target = id mod 10; below 60 in id mod 100 the source is (id mod 100) / 10,
// else the source is drawn among the types on the board (and a target digit of
// 6 or more is drawn too). Draws come from the logic stream of GameRandom at
// activation, only among types that fit; when none fits nothing changes.
class DSkill_Item_ChangeElement : public DSkill_Item {
public:
    DSkill_Item_ChangeElement() : DSkill_Item(kSkillTypeChangeElement) {}
    void initWithId() override;
    void activate() override;

    // After activation, the types that were changed; before it, the digits
    // (-1 for a source still to draw). A source of -1 after activation: no
    // type fitted and nothing changed.
    int sourceType() const { return m_sourceType; }
    int targetType() const { return m_targetType; }
    bool drawsSource() const { return m_randomSource; }

private:
    bool m_randomSource = false;
    int m_sourceType = -1;
    int m_targetType = -1;
};
