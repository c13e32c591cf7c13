#pragma once
// DSkillBattleLive: the skills' binding to the battle layer (Dragon): its team,
// its enemy row and its board. It is also the hooks through which the troops
// ask for skills (DSkillHooks) and the factory of every troop's skill list.
// install() puts all three in place (the battle layer calls it when it is
// made; tests call it for their harness battle); the world reset takes them
// away again. Main thread only.
#include "battle/combat/DSkillHooks.h"
#include "battle/skills/DSkillBattle.h"

class DSkillBattleLive : public DSkillBattle, public DSkillHooks {
public:
    // Installs the binding, the hooks and the skill-list factory (again after
    // a world reset); hooks or a factory already installed (a test's) stay.
    static void install();

    DTroopSKillManager* skillListOf(DTroop* troop) override;
    int activeSkillOf(DTroop* troop) override;
    int passiveSkillOf(DTroop* troop) override;
    int elementOf(DTroop* troop) override;
    float attackOf(DTroop* troop) override;
    float baseAttackOf(DTroop* troop) override;
    void setAttack(DTroop* troop, float attack) override;
    float baseRecoverOf(DTroop* troop) override;
    float baseMultiHitOf(DTroop* troop) override;
    void setMultiHit(DTroop* troop, float percent) override;
    void addSkillEffect(DTroop* troop, int id) override;
    void updateSkill(DTroop* troop, int id) override;
    void removeSkillEffect(DTroop* troop, int id) override;
    DSkillDisplay* showBuffIcon(DTroop* troop, int value, int id) override;
    void skillAttack(DTroop* card, int damage, bool all) override;
    DTroop* team() override;
    std::vector<DTroop*> teamRow() override;
    float teamHP() override;
    float teamMaxHP() override;
    void healTeam(int amount) override;
    void setDamageReduction(int element, int percent) override;
    void resetDamageReduction() override;
    std::vector<DTroop*> enemies() override;
    void setEnemyDefenceFactor(float factor) override;
    void takePercentDamage(DTroop* enemy, int percent, DTroop* user) override;
    void takePoisonDamage(DTroop* enemy, int percent) override;
    int delayEnemyTurn(DTroop* enemy, int rounds) override;
    void startFreeze(float seconds) override;
    void setMoveTime(float seconds) override;
    void resetMoveTime() override;
    bool hasGemOfType(int type) override;
    void changeGemType(int from, int to) override;

    // DSkillHooks.
    void applyPassiveSkill(DTroop* troop) override;
    bool canUseActiveSkill(DPlayerTroop* troop) override;
    void useActiveSkill(DPlayerTroop* troop) override;
    CCNode* createBuffIcon(DTroop* troop, int value, int skillId, bool enemy) override;
};
