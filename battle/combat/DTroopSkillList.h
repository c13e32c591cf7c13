#pragma once
// DTroopSkillList: what a troop asks of its list of running and passive skills.
// The skills code derives its per-troop skill manager from this class and
// installs a factory (setFactory); until one is installed (and again after
// the world reset) every troop gets this empty list, whose operations do
// nothing and which reports no skills.
//
// The list is bound to its troop (not retained: the troop retains the list).
// Main thread only.
#include <functional>
#include <map>
#include <string>

#include "engine/support/CCObject.h"

class DTroop;

class DTroopSkillList : public CCObject {
public:
    using Factory = std::function<DTroopSkillList*(DTroop* troop)>;

    // A new autoreleased list for the troop: the installed factory's, else an
    // empty one.
    static DTroopSkillList* createFor(DTroop* troop);
    // Installs the skills code's list (null or empty: the empty list again).
    static void setFactory(Factory factory);
    static bool hasFactory();

    DTroop* getTroop() const { return m_troop; }

    // One round passed: passive skills run, running skills count one round
    // down, ended ones are dropped with their records and icons.
    virtual void onRoundPassed() {}
    // Adds a running skill of that id for the troop and activates it.
    virtual void addRunningSkill(int skillId) {}
    // Re-creates a running skill on resume, its rounds lowered by elapsed; kept
    // only while it still runs.
    virtual void restoreRunningSkill(int skillId, int elapsedRounds) {}
    // Every entry of a fighter record's running skills (key: the id in
    // decimal, value: the round count when added) at the current round count.
    virtual void restoreFromRecord(const std::map<std::string, int>& record, int currentRound);
    // Keeps a passive (leader) skill of that id.
    virtual void addPassiveSkill(int skillId) {}
    // Runs every passive skill once.
    virtual void tickPassiveSkills() {}
    // Runs every running skill once (the team after a resume).
    virtual void tickRunningSkills() {}
    // A running skill of effect type 6 (poison) is listed.
    virtual bool isPoisoned() { return false; }
    // The icon of a running skill of that effect type pulses.
    virtual void flashSkillIcon(int effectType) {}
    // Revive skills may bring the team back to 1 HP.
    virtual void applyRebornSkills() {}
    // A running skill of that effect type applies its values again.
    virtual void reactivateSkillOfType(int effectType) {}

protected:
    DTroop* m_troop = nullptr;
};
