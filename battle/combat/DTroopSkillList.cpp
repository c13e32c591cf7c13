/*
 * Chooses which skill list a troop gets, the installed factory's or the empty default, and replays
 * a record's running skills into it.
 */
#include "battle/combat/DTroopSkillList.h"

#include <cstdlib>

#include "engine/support/CCWorldReset.h"

namespace {
DTroopSkillList::Factory& installedFactory() {
    static DTroopSkillList::Factory factory;
    return factory;
}
} // namespace

DTroopSkillList* DTroopSkillList::createFor(DTroop* troop) {
    if (installedFactory()) {
        // A factory may return null for a troop, which then gets the empty list.
        if (DTroopSkillList* list = installedFactory()(troop))
            return list;
    }
    DTroopSkillList* list = new DTroopSkillList();
    list->m_troop = troop;
    list->autorelease();
    return list;
}

void DTroopSkillList::setFactory(Factory factory) {
    // The purge drops the factory on a world reset, so it must be installed again afterwards.
    ccRegisterWorldPurge("DTroopSkillList factory", kCCPurgeScreens, [] { installedFactory() = nullptr; });
    installedFactory() = std::move(factory);
}

bool DTroopSkillList::hasFactory() {
    return static_cast<bool>(installedFactory());
}

void DTroopSkillList::restoreFromRecord(const std::map<std::string, int>& record, int currentRound) {
    const std::map<std::string, int> copy = record; // restoring may edit the record
    // A skill recorded at round 3 and restored at round 5 has 2 elapsed rounds.
    for (const auto& [key, recorded] : copy)
        restoreRunningSkill(std::atoi(key.c_str()), currentRound - recorded);
}
