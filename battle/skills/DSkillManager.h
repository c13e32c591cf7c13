#pragma once
// DSkillManager: decides whether a troop's active skill may be used now, which
// troops a skill goes to, and hands it to each target's skill list; applies the
// leader skills at battle set-up. It keeps no state of its own: the singleton
// exists so the battle can purge it with its other singletons.
//
// Leader skills come only from the leader (team slot 0) and a friend's helper
// (the troop's passive id, DTroop's rule); both lists run side by side, and the
// skills themselves take the larger value where two raise the same thing.
// Main thread only.
#include <vector>

#include "engine/support/CCObject.h"

class DTroop;

class DSkillManager : public CCObject {
public:
    // Created and retained on first use (registered with the world reset).
    static DSkillManager* sharedManager();
    static void purge();

    static bool hasSkill(int id) { return id > 0; }

    // The enemy row for poison, delayed turns and lowered defence; the troop
    // itself for attacks, raises, second hits and heals (and ids up to 0);
    // the team for reductions, revives and board skills; nobody for 900-999.
    std::vector<DTroop*> skillTargets(DTroop* troop, int id);
    // Each target in order: as a running skill (DTroop::addSkillEffect) or a
    // passive one (DTroop::updateSkill).
    void applyToTargets(const std::vector<DTroop*>& targets, int id, bool asRunning);

    // Whether the troop's active skill may be used now: not without a skill; a
    // board skill needs its source gem on the board; a heal needs missing HP;
    // otherwise no target may already run a skill of the same type code.
    bool canUseActiveSkill(DTroop* troop);
    // The troop's active skill goes to its targets as running skills. An id
    // that makes no skill does nothing (the charge is spent by the caller).
    void useActiveSkill(DTroop* troop);
    // The troop's leader skill, when it has one: 800 and 801 as running
    // skills (kept for resume), every other id as a passive skill.
    void applyPassiveSkill(DTroop* troop);

private:
    DSkillManager() = default;
};
