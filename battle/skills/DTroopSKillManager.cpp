/*
 * Holds the skills of one troop in two arrays it owns: running skills, each wrapped with its icon,
 * and passive skills stored bare. Ids come in from a skill use or from a saved record, and each
 * round ticks the passive skills before the running ones. When a running skill ends, its record
 * key, its icon and its entry go together, so that a resume does not bring it back. Lookups by
 * type code search the running list from its newest entry.
 */
#include "battle/skills/DTroopSKillManager.h"

#include <algorithm>
#include <charconv>

#include "battle/skills/DSkill.h"
#include "battle/skills/DSkillBattle.h"
#include "battle/skills/DSkillDisplay.h"
#include "battle/skills/DTroopSkillData.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"

namespace {

DTroopSkillData* entryAt(CCArray* list, unsigned int index) {
    return static_cast<DTroopSkillData*>(list->objectAtIndex(index));
}

// A whole decimal id ("%d" as the record writes it), or -1.
int parseRecordKey(const std::string& key) {
    // The whole text must parse: "12" gives 12, while "12a" stops before the end, an empty text
    // has no digits and a number too large for int reports an error, so these give -1.
    int id = -1;
    const char* end = key.data() + key.size();
    auto [rest, error] = std::from_chars(key.data(), end, id);
    if (error != std::errc() || rest != end || key.empty())
        return -1;
    return id;
}

} // namespace

DTroopSKillManager::DTroopSKillManager() : m_running(new CCArray()), m_passive(new CCArray()) {}

DTroopSKillManager::~DTroopSKillManager() {
    CC_SAFE_RELEASE(m_running);
    CC_SAFE_RELEASE(m_passive);
}

DTroopSKillManager* DTroopSKillManager::create() {
    auto* list = new DTroopSKillManager();
    list->autorelease();
    return list;
}

DTroopSKillManager* DTroopSKillManager::createForTroop(DTroop* troop) {
    DTroopSKillManager* list = create();
    list->m_troop = troop;
    return list;
}

void DTroopSKillManager::addRunningSkill(int id) {
    DTroopSkillData* entry = DTroopSkillData::create(m_troop, id);
    if (!entry)
        return;
    // The entry is in the list before its skill activates, so code run by activate already finds
    // it there.
    m_running->addObject(entry);
    entry->getSkill()->activate();
}

void DTroopSKillManager::restoreRunningSkill(int id, int roundsElapsed) {
    DTroopSkillData* entry = DTroopSkillData::create(m_troop, id);
    if (!entry)
        return;
    DSkill* skill = entry->getSkill();
    skill->setRemainingRounds(skill->getRemainingRounds() - std::max(0, roundsElapsed));
    if (skill->isActive()) {
        m_running->addObject(entry);
        skill->activate();
        return;
    }
    // Its record goes too: a later use of the same skill must record its own
    // round, not inherit this one's.
    if (DSkillBattle* battle = DSkillBattle::current(); battle && m_troop)
        battle->removeSkillEffect(m_troop, id);
    // create already showed the icon and this entry never joins the list, so the icon must be
    // removed here.
    entry->clear();
}

void DTroopSKillManager::restoreFromRecord(const std::map<std::string, int>& record, int currentRound) {
    const std::map<std::string, int> copy = record; // restoring may edit the record
    for (const auto& [key, recordedRound] : copy) {
        int id = parseRecordKey(key);
        if (!DSkill::makesSkill(id)) {
            CCLOGWARN("saved running skill \"%s\" names no skill; skipped", key.c_str());
            continue;
        }
        // Recorded in round 3 and resumed in round 5, a skill has 2 rounds elapsed; one with 5
        // rounds remaining goes on with 3.
        restoreRunningSkill(id, currentRound - recordedRound);
    }
}

void DTroopSKillManager::addPassiveSkill(int id) {
    if (DSkill* skill = DSkill::create(m_troop, id))
        m_passive->addObject(skill);
}

void DTroopSKillManager::onRoundPassed() {
    tickPassiveSkills();
    tickRunningSkills();
}

void DTroopSKillManager::tickPassiveSkills() {
    if (m_passive->count() == 0)
        return;
    // Running skills have no such HP check and still tick when the team is at 0.
    DSkillBattle* battle = DSkillBattle::current();
    if (!battle || battle->teamHP() <= 0)
        return;
    for (unsigned int i = 0; i < m_passive->count(); ++i)
        static_cast<DSkill*>(m_passive->objectAtIndex(i))->tick();
}

void DTroopSKillManager::tickRunningSkills() {
    // Counting down lets entry i be removed without shifting the ones still to visit.
    for (unsigned int i = m_running->count(); i-- > 0;) {
        if (i >= m_running->count())
            continue; // a skill's end shortened the list
        DTroopSkillData* entry = entryAt(m_running, i);
        // The array's reference can go during the tick or in removeObject; this one keeps the
        // entry valid until the release below.
        entry->retain();
        DSkill* skill = entry->getSkill();
        if (skill && !skill->tick()) {
            if (DSkillBattle* battle = DSkillBattle::current(); battle && m_troop)
                battle->removeSkillEffect(m_troop, skill->getSkillId());
            entry->clear();
            m_running->removeObject(entry);
        }
        entry->release();
    }
}

DTroopSkillData* DTroopSKillManager::lastRunningOfType(int typeCode, bool activeOnly) const {
    for (unsigned int i = m_running->count(); i-- > 0;) {
        DTroopSkillData* entry = entryAt(m_running, i);
        DSkill* skill = entry->getSkill();
        if (skill && skill->getTypeCode() == typeCode && (!activeOnly || skill->isActive()))
            return entry;
    }
    return nullptr;
}

bool DTroopSKillManager::hasRunningSkillOfType(int typeCode) const {
    return lastRunningOfType(typeCode, false) != nullptr;
}

bool DTroopSKillManager::canAddSkill(DSkill* probe) const {
    // A skill that is no longer active still blocks its type while it is in the list.
    return !probe || !hasRunningSkillOfType(probe->getTypeCode());
}

void DTroopSKillManager::applyRebornSkills() {
    for (unsigned int i = 0; i < m_running->count(); ++i) {
        DSkill* skill = entryAt(m_running, i)->getSkill();
        if (skill && skill->getTypeCode() == kSkillTypeReborn)
            skill->apply();
    }
}

void DTroopSKillManager::flashSkillIcon(int typeCode) {
    DTroopSkillData* entry = lastRunningOfType(typeCode, false);
    if (entry && entry->getIcon())
        entry->getIcon()->flash();
}

void DTroopSKillManager::reactivateSkillOfType(int typeCode) {
    if (DTroopSkillData* entry = lastRunningOfType(typeCode, true))
        entry->getSkill()->activate();
}

void DTroopSKillManager::clear() {
    // The entry's destructor releases the skill but leaves the icon on its node, so each entry is
    // cleared before the list is emptied.
    for (unsigned int i = 0; i < m_running->count(); ++i)
        entryAt(m_running, i)->clear();
    m_running->removeAllObjects();
    m_passive->removeAllObjects();
}
