#pragma once
// DSkillHooks: what the troops ask of the battle's skill manager. The skills
// code installs its manager as the hooks (install); until then these defaults
// answer: no passive skill is applied, no active skill can be used, no skill
// icon is drawn. install(nullptr) puts the defaults back.
//
// Not owned: the installer keeps its object alive while installed. Main
// thread only.
class CCNode;
class DTroop;
class DPlayerTroop;

class DSkillHooks {
public:
    virtual ~DSkillHooks() = default;

    // The hooks in force (the defaults when none are installed).
    static DSkillHooks* current();
    static void install(DSkillHooks* hooks);
    // Whether hooks other than the defaults are installed.
    static bool isInstalled();

    // Applies the troop's passive skill (its `passiveSkill` when above 0).
    virtual void applyPassiveSkill(DTroop* troop) {}
    // Whether active skills may be used now.
    virtual bool canUseActiveSkill(DPlayerTroop* troop) { return false; }
    // Runs the troop's active skill.
    virtual void useActiveSkill(DPlayerTroop* troop) {}
    // The icon of a running skill (ids 100..499) holding value, created on the
    // troop's buff node; null for other ids. `enemy` picks the enemy variant.
    virtual CCNode* createBuffIcon(DTroop* troop, int value, int skillId, bool enemy) { return nullptr; }
};
