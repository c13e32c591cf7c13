#pragma once
// DPlayerTroopManager: the player's side of a battle as one troop: the team's
// HP, maximum HP and recovery (from the mission's PlayerMaster), the damage
// reduction per element that skills grant and the team-held running skills.
// It builds and owns the row of team cards (DPlayerTroop) with the HP bar
// (DPlayerTroop_HP) last, takes every enemy hit and heals.
//
// The team plays the mission of the battle session it is given (retained).
// The team has no picture and no card record; the PlayerMaster is not retained
// (the mission owns it). Main thread only.
#include "battle/combat/DTroop.h"

class BattleSession;
class CCArray;
class DDamage;
class DPlayerTroop;
class DPlayerTroop_HP;
class MissionInfo;
class PlayerMaster;

class DPlayerTroopManager : public DTroop {
public:
    static DPlayerTroopManager* create(BattleSession* session);
    ~DPlayerTroopManager() override;
    BattleSession* getSession() const { return m_session; }
    void setSession(BattleSession* session);

    void onEnter() override;
    void onExit() override;

    bool loadImage() override { return true; }
    bool loadStats() override;
    void build() override;
    void addSkillEffect(int skillId) override;
    void removeSkillEffect(int skillId) override;
    // HP = max(value, 0), here and in the PlayerMaster; the danger frame follows.
    void setHP(int value) override;
    void onRoundPassed() override;
    void restoreSkillEffects() override;
    void resumeSkills() override { restoreSkillEffects(); }
    // Every "UpdateRound", whoever attacked.
    void onUpdateRound(CCObject* info) { onRoundPassed(); }

    // initTroop, createTroopRow, resumeAllSkills.
    void setup();
    void createTroopRow();
    void resumeAllSkills();
    // The row's children: the cards in row order, the HP bar last.
    CCArray* getTroops();
    CCNode* getTroopRow() const { return m_row; }
    DPlayerTroop_HP* getHPBar() const { return m_hpBar; }
    PlayerMaster* getPlayerMaster() const { return m_master; }

    // One enemy hit: defence, reduction of the attacker's element, at least 1
    // and at most the HP left.
    void takeDamage(DDamage* damage);
    // Heals amount (amount 0 or less: percentage of the base recovery); nothing
    // at full HP.
    void heal(int amount, float percentage);
    void healFull();
    bool isDead() const { return hp <= 0.f; }
    bool isFullHP() const { return hp == maxHP; }

    // Element 0..4: that reduction becomes max(old, percentage); -1: all five;
    // other elements nothing.
    void setDamageReduction(int element, int percentage);
    void resetDamageReduction();
    int getDamageReduction(int element) const;
    // The amount less the reduction of the attacker's element (in place);
    // returns the new amount.
    int applyDamageReduction(DDamage* damage);

    // Every card with the bonus gets +15 % of its attack value; true when one did.
    bool applyClassElementBonus();
    bool hasClassElementBonus(DTroop* troop);
    void loadClassElement();
    int getClassElement() const { return m_classElement; }
    void setClassElement(int element) { m_classElement = element; }

    // Recovery / number of player fighters; 0 without fighters.
    float getDefence();
    // The HP bar's touch flag (it follows "PlayerControll").
    bool hasControl();
    // Records key -> the PlayerMaster's total rounds unless present.
    void recordSkill(const char* key);
    void onNextWave() {}

private:
    MissionInfo* currentMission() const;
    CCArray* playerSoldiers() const;

    BattleSession* m_session = nullptr;
    CCNode* m_row = nullptr;
    PlayerMaster* m_master = nullptr;
    DPlayerTroop_HP* m_hpBar = nullptr;
    int m_reduction[5] = {0, 0, 0, 0, 0};
    int m_classElement = -1;
};
