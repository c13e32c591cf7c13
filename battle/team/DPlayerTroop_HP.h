#pragma once
// DPlayerTroop_HP: the team's HP bar at the bottom of the team row. It is a
// team card of element 5 (recover): heart groups add to its attack value as
// gems of an element add to a card's, and when turn resolution lets it strike
// it heals the team by that much (never past the maximum). It shows the HP as
// a bar with the current value and "/max", each enemy hit as a floating "-"
// number that adds up over one enemy phase (restarting after every
// "UpdateRound") with a shake, and each heal with rising particles (removed
// once finished).
//
// No card record, no skill, no touch. A maximum HP of 0 shows an empty bar.
// Main thread only.
#include "battle/team/DPlayerTroop.h"

class CCProgressTimer;
class CCSprite;

class DPlayerTroop_HP : public DPlayerTroop {
public:
    enum { kTagShake = 1 };

    static DPlayerTroop_HP* create(DPlayerTroopManager* team);

    void onEnter() override;
    bool loadImage() override;
    bool loadStats() override;
    void build() override;
    void resumeSkills() override {}
    void decorate() override;
    void createReadyBorder() override {}
    void addRarityStars() override {}
    // The heal.
    void fire() override;
    void showAttackValue() override;
    void popAttackValue() override;
    void onUpdateRound(CCObject* info) override;
    void onPressed() override {}
    void onReleased() override {}
    void onClick() override {}
    void setSkillReady(bool on) override {}
    void addSkillEffect(int skillId) override {}
    void removeSkillEffect(int skillId) override {}

    // Heals by amount (at most what is missing); the pending heal stays.
    void healBy(int amount);
    // One enemy hit of value.
    void showDamage(int value);
    void updateProgress();
    void showChange(int value);
    void shake();
    void setTutorialHighlight(bool on);

    // clamp(hp x 100 / max, 0, cap); 0 for a maximum of 0.
    static float percentOf(float hp, float maxHP, float cap);

    CCSprite* getBarSprite() const { return m_barSprite; }
    CCProgressTimer* getProgress() const { return m_progress; }
    DValueLabel_Atlas* getMaxLabel() const { return m_maxLabel; }
    DValueLabel_Atlas* getValueLabel() const { return m_valueLabel; }
    DValueLabel_Atlas* getChangeLabel() const { return m_changeLabel; }

private:
    void createBar();
    void createMaxLabel();
    void createValueLabel();
    void createChangeLabel();
    void jitter();
    void restoreShake();
    void resetChangeLabel();
    // The value label counts to the team's HP.
    void countToTeamHP();
    float teamHP() const;
    float teamMaxHP() const;

    CCSprite* m_barSprite = nullptr;
    CCProgressTimer* m_progress = nullptr;
    DValueLabel_Atlas* m_maxLabel = nullptr;
    DValueLabel_Atlas* m_valueLabel = nullptr;
    DValueLabel_Atlas* m_changeLabel = nullptr;
    bool m_resetChange = false;
};
