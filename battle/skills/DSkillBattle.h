#pragma once
// DSkillBattle: the battle as the skills see it. Skills, skill lists and the
// skill manager reach troops, the team, the enemy row and the board only
// through this one interface, so they stay independent of how those are drawn
// and can be exercised on a stand-in battle.
//
// The battle installs its binding (DSkillBattleLive over the battle layer) and
// a test installs its own; current() is null when none is installed, and then
// skills act on nothing and usability answers as for an empty battle. Troops
// are handles the binding understands. Not owned. Main thread only.
#include <vector>

class DTroop;
class DTroopSKillManager;
class DSkillDisplay;

class DSkillBattle {
public:
    virtual ~DSkillBattle() = default;

    static DSkillBattle* current();
    // Installs (or, with null, removes) the binding; the caller keeps it alive
    // while installed.
    static void setCurrent(DSkillBattle* battle);

    // Any troop.
    virtual DTroopSKillManager* skillListOf(DTroop* troop) = 0;
    virtual int activeSkillOf(DTroop* troop) = 0;
    virtual int passiveSkillOf(DTroop* troop) = 0;
    virtual int elementOf(DTroop* troop) = 0;
    virtual float attackOf(DTroop* troop) = 0;
    virtual float baseAttackOf(DTroop* troop) = 0;
    virtual void setAttack(DTroop* troop, float attack) = 0;
    virtual float baseRecoverOf(DTroop* troop) = 0;
    virtual float baseMultiHitOf(DTroop* troop) = 0;
    virtual void setMultiHit(DTroop* troop, float percent) = 0;
    // The troop's own hooks (DTroop::addSkillEffect, updateSkill,
    // removeSkillEffect, showBuffIcon), which keep its fighter record.
    virtual void addSkillEffect(DTroop* troop, int id) = 0;
    virtual void updateSkill(DTroop* troop, int id) = 0;
    virtual void removeSkillEffect(DTroop* troop, int id) = 0;
    virtual DSkillDisplay* showBuffIcon(DTroop* troop, int value, int id) = 0;

    // A card's skill damage (DPlayerTroop::skillAttack).
    virtual void skillAttack(DTroop* card, int damage, bool all) = 0;

    // The team (DPlayerTroopManager) and its row of cards (the HP bar last).
    virtual DTroop* team() = 0;
    virtual std::vector<DTroop*> teamRow() = 0;
    virtual float teamHP() = 0;
    virtual float teamMaxHP() = 0;
    virtual void healTeam(int amount) = 0;
    virtual void setDamageReduction(int element, int percent) = 0;
    virtual void resetDamageReduction() = 0;

    // The enemy row, in row order (dead enemies still standing included).
    virtual std::vector<DTroop*> enemies() = 0;
    virtual void setEnemyDefenceFactor(float factor) = 0;
    virtual void takePercentDamage(DTroop* enemy, int percent, DTroop* user) = 0;
    virtual void takePoisonDamage(DTroop* enemy, int percent) = 0;
    // Moves the enemy's attack counter back by rounds, shows the countdown and
    // returns the number shown (int(turnPeriod - turnCounter)).
    virtual int delayEnemyTurn(DTroop* enemy, int rounds) = 0;

    // The board.
    virtual void startFreeze(float seconds) = 0;
    virtual void setMoveTime(float seconds) = 0;
    virtual void resetMoveTime() = 0;
    virtual bool hasGemOfType(int type) = 0;
    virtual void changeGemType(int from, int to) = 0;
};
