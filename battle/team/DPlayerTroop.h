#pragma once
// DPlayerTroop: one card of the player's team in battle. It collects the card's
// attack for the current move (cleared groups of its element, combo bonus,
// class-element bonus), shows it on a counting label over the card, hands it
// to turn resolution and fires when its turn comes. It charges the card's
// active skill one round at a time (only in rounds where somebody struck),
// shows the ready state, and offers the skill on a tap (the skill itself is
// the skills code's, through DSkillHooks). A press shows the troop info.
//
// The attack label lives on the battle layer's effect layer; the spark and the
// ready frame are children. The team is not retained. Main thread only.
#include "battle/combat/DTroop.h"

class CCSprite_Spark;
class DPlayerTroopManager;
class DPlayerTroop_Border;
class DValueLabel_Atlas;

class DPlayerTroop : public DTroop {
public:
    // Action tags.
    enum { kTagAttackPop = 11, kTagSparkleSweep = 99, kTagReadyMove = 12 };

    static DPlayerTroop* create(SoldierInfo* soldier, DPlayerTroopManager* team);
    ~DPlayerTroop() override;

    void onEnter() override;
    void onExit() override;

    bool loadStats() override;
    void build() override;
    void scaleBySize() override;
    bool initTroop() override;
    void resumeSkills() override;
    void onPressed() override;
    void onReleased() override;
    void onClick() override;
    bool isTouchForMe(CCTouch* touch) override;

    virtual void decorate();
    virtual void createReadyBorder();
    virtual void createSpark();
    virtual void addRarityStars();
    // The card strikes: spark, label reset, values back to 0, the element's
    // attack sound.
    virtual void fire();
    virtual void showAttackValue();
    virtual void setSkillReady(bool on);
    // Skill damage on one enemy (chosen by turn resolution) or on all.
    virtual void skillAttack(int damage, bool all);
    virtual void popAttackValue();
    // "UpdateRound": the skill charges when the turn's attack count is above 0.
    virtual void onUpdateRound(CCObject* info);

    // A cleared group of n gems of the card's element; its value is added
    // after the delay. Groups of 5 or more set the all-enemies flag.
    void addGroupAttack(int groupSize, float delay);
    void onGroupAttack(int groupSize);
    // A quarter of the move's group sum.
    void addComboBonus();
    // +15 % of the attack value.
    void addClassElementBonus();
    void addAttack(int amount);
    bool hasAttack() const { return attackValue > 0; }
    void fireAfter(float delay);
    bool isSkillReady() const;
    bool showsInfoOnPress();
    bool canActivateSkill();
    void showInfo();
    void activateSkill();
    void onSkillConfirmed(CCObject* sender = nullptr);
    void confirmSkill();
    void onSkillEffectDone();
    void afterSkill();
    void startSparkleSweep();
    void stopSparkleSweep();
    void shakeForBonus();

    DValueLabel_Atlas* getAttackLabel() const { return m_attackLabel; }
    CCSprite_Spark* getSpark() const { return m_spark; }
    DPlayerTroopManager* getTeamManager() const { return m_team; }
    bool attacksAll() const { return m_attackAll; }
    void setAttacksAll(bool all) { m_attackAll = all; }
    bool isShowingReady() const { return m_ready; }

protected:
    DPlayerTroop() = default;
    void onGroupAttackText(CCObject* text);
    void onSkillParticlesDoneObject(CCObject* particles);
    void sparkleSweepStep();

    DValueLabel_Atlas* m_attackLabel = nullptr;
    CCSprite_Spark* m_spark = nullptr;
    DPlayerTroopManager* m_team = nullptr;
    bool m_attackAll = false;
    DPlayerTroop_Border* m_readyFrame = nullptr;
    bool m_ready = false;
};
