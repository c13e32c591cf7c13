#pragma once
// DTroopSKillManager: the skill list every battle troop owns (each card, each
// enemy, the team). Running skills (from a skill use or a revive leader skill)
// have remaining rounds and maybe a buff icon; passive skills (leader skills)
// are ticked every round for the whole battle and never removed. The list
// owns its skills; the holder (not retained) keeps the fighter record that
// lets running skills survive a resume.
//
// Main thread only.
#include <map>
#include <string>

#include "battle/combat/DTroopSkillList.h"

class CCArray;
class DSkill;
class DTroop;
class DTroopSkillData;

class DTroopSKillManager : public DTroopSkillList {
public:
    ~DTroopSKillManager() override;

    // An empty list without holder; autoreleased.
    static DTroopSKillManager* create();
    // An empty list held by the troop (DTroop::build); autoreleased.
    static DTroopSKillManager* createForTroop(DTroop* troop);

    // Appends a running skill of the id (with its icon) and activates it; an
    // id that makes no skill adds nothing.
    void addRunningSkill(int id) override;
    // A running skill from the resume record: its rounds lowered by elapsed
    // (a negative elapsed counts as 0); kept and activated only while still
    // running, else dropped with its icon.
    void restoreRunningSkill(int id, int roundsElapsed) override;
    // Restores every entry of a fighter's skill record (key = decimal id,
    // value = the round count when it was added) at the current round count,
    // in key order. Keys that are no decimal id, or name no skill, are skipped
    // (logged).
    void restoreFromRecord(const std::map<std::string, int>& record, int currentRound) override;
    // Appends a passive skill (no activation, no icon).
    void addPassiveSkill(int id) override;

    // Passive skills, then running skills.
    void onRoundPassed() override;
    // Every passive skill in order, unless the team's HP is 0 or less.
    void tickPassiveSkills() override;
    // Running skills from the last to the first; an ended one leaves the list
    // with its record key and its icon.
    void tickRunningSkills() override;

    // False when a running skill has the probe's type code.
    bool canAddSkill(DSkill* probe) const;
    bool hasRunningSkillOfType(int typeCode) const;
    // Applies the running revive skills (type code 4).
    void applyRebornSkills() override;
    // A running poison (type code 6).
    bool isPoisoned() override { return hasRunningSkillOfType(6); }
    // Pulses the icon of the last running skill of the type.
    void flashSkillIcon(int typeCode) override;
    // Activates again the last running skill of the type that is still
    // active (a skill ending right now is not brought back).
    void reactivateSkillOfType(int typeCode) override;
    // Drops every entry of both lists (icons removed, no skill ended).
    void clear();

    DTroop* getHolder() const { return m_troop; }
    CCArray* getRunningSkills() const { return m_running; }
    CCArray* getPassiveSkills() const { return m_passive; }

private:
    DTroopSKillManager();
    DTroopSkillData* lastRunningOfType(int typeCode, bool activeOnly) const;

    CCArray* m_running = nullptr;
    CCArray* m_passive = nullptr;
};
