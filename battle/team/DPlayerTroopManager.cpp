/*
 * Keeps the team's HP, recovery, damage reductions and running skills in step with the mission's
 * player record. setup is the entry point: stats come from the record, the card row is filled,
 * then recorded skills resume. A hit passes through takeDamage to setHP and then to the HP bar. A
 * heal goes the other way round: heal hands an amount to the bar, whose fire works out the gain
 * and calls setHP back. m_master stays null until loadStats finds a player side, so methods that
 * use the record test it first.
 */
#include "battle/team/DPlayerTroopManager.h"

#include <algorithm>
#include <string>

#include "battle/Dragon.h"
#include "battle/combat/DDamage.h"
#include "battle/combat/DTroopSkillList.h"
#include "battle/combat/ElementRules.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroop_HP.h"
#include "battle/team/DragonHeartBeat.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/SoundManager.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/battle/BattleSession.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/SoldierInfo.h"
#include "net/records/PlayerRecord.h"
#include "net/session/TelCom.h"

// Only attaches the session; the stats and the card row need a later call to setup.
DPlayerTroopManager* DPlayerTroopManager::create(BattleSession* session) {
    DPlayerTroopManager* team = new DPlayerTroopManager();
    team->setSession(session);
    team->autorelease();
    return team;
}

DPlayerTroopManager::~DPlayerTroopManager() {
    CC_SAFE_RELEASE(m_session);
}

void DPlayerTroopManager::setSession(BattleSession* session) {
    // Retaining before releasing keeps the session alive when the one already held is passed in
    // again.
    CC_SAFE_RETAIN(session);
    CC_SAFE_RELEASE(m_session);
    m_session = session;
}

MissionInfo* DPlayerTroopManager::currentMission() const {
    return m_session ? m_session->getMission() : nullptr;
}

CCArray* DPlayerTroopManager::playerSoldiers() const {
    MissionInfo* mission = currentMission();
    return mission ? mission->getPlayerSoldiers() : nullptr;
}

void DPlayerTroopManager::onEnter() {
    DTroop::onEnter();
    // Must stay paired with the removal in onExit, under the same event name, or rounds would
    // still be counted after the team has left the scene.
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, callfuncO_selector(DPlayerTroopManager::onUpdateRound), "UpdateRound", nullptr);
}

void DPlayerTroopManager::onExit() {
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "UpdateRound");
    DTroop::onExit();
}

// Reads the record into the team and clears the reductions. Without a player side the HP, maximum
// and recovery become 0, yet it still returns true, so the battle setup goes on. Negative values
// in the record count as 0.
bool DPlayerTroopManager::loadStats() {
    MissionInfo* mission = currentMission();
    m_master = mission ? mission->getPlayerMaster() : nullptr;
    if (!m_master)
        CCLOGWARN("the mission has no player side; the team has no HP");
    const float recovery = m_master ? static_cast<float>(std::max(m_master->getRecover(), 0)) : 0.f;
    baseRecover = recover = recovery;
    maxHP = m_master ? static_cast<float>(std::max(m_master->getTotalHP(), 0)) : 0.f;
    hp = m_master ? static_cast<float>(std::max(m_master->getHP(), 0)) : 0.f;
    element = m_master ? elementFromAttrNo(m_master->getCardAtt()) : kElementNone;
    isEnemy = 0;
    std::fill(std::begin(m_reduction), std::end(m_reduction), 0);
    // Needs maxHP and hp already set, because the danger frame compares the two.
    DragonHeartBeat::updateShared(maxHP, hp);
    loadClassElement();
    return true;
}

void DPlayerTroopManager::loadClassElement() {
    switch (getUserClass(TelCom::shared()->getUserInfo())) {
    case 1:
        m_classElement = kElementFire;
        break;
    case 2:
        m_classElement = kElementWater;
        break;
    default:
        m_classElement = kElementThunder;
        break;
    }
}

void DPlayerTroopManager::build() {
    DTroop::build();
    m_row = CCNode::node();
    addChild(m_row);
    buffNode->setPositionInPixels(CCPoint(27, 180));
}

// The order matters: createTroopRow adds to the row that build makes, the bar reads the recovery
// from loadStats, and resumeAllSkills walks the finished row.
void DPlayerTroopManager::setup() {
    initTroop();
    createTroopRow();
    resumeAllSkills();
}

void DPlayerTroopManager::createTroopRow() {
    CCArray* soldiers = playerSoldiers();
    const unsigned count = soldiers ? soldiers->count() : 0;
    for (unsigned n = 0; n < count; ++n) {
        auto* soldier = static_cast<SoldierInfo*>(soldiers->objectAtIndex(n));
        if (!soldier)
            continue;
        DPlayerTroop* troop = DPlayerTroop::create(soldier, this);
        if (!troop)
            continue;
        troop->setAnchorPoint(CCPoint(0, 0));
        DragonNovice::shared()->prepareLeaderSkill(troop, static_cast<int>(n));
        // A soldier that isn't an own card takes slot 5 wherever it stands in the list, at x = 5 *
        // 105.4 + 7.4 = 534.4. The others use their list index, so a skipped entry leaves a gap
        // instead of moving the later cards.
        const int index = soldier->getBelongTyped() != SoldierInfo::kOwnCard ? 5 : static_cast<int>(n);
        troop->setPositionInPixels(CCPoint(index * 105.4f + 7.4f, 46.f));
        m_row->addChild(troop);
    }
    // Added after the cards so that child 0 stays the leader, which hasClassElementBonus relies
    // on.
    m_hpBar = DPlayerTroop_HP::create(this);
    if (m_hpBar)
        m_row->addChild(m_hpBar);
}

void DPlayerTroopManager::resumeAllSkills() {
    CCArray* troops = getTroops();
    for (unsigned i = 0; troops && i < troops->count(); ++i)
        static_cast<DTroop*>(troops->objectAtIndex(i))->resumeSkills();
    resumeSkills();
}

// The HP bar is among these children, so loops over the result reach it as well as the cards.
CCArray* DPlayerTroopManager::getTroops() {
    return m_row ? m_row->getChildren() : nullptr;
}

void DPlayerTroopManager::addSkillEffect(int skillId) {
    // Recorded under the decimal form of the id, the same key removeSkillEffect erases.
    recordSkill(std::to_string(skillId).c_str());
    if (skillList)
        skillList->addRunningSkill(skillId);
}

void DPlayerTroopManager::removeSkillEffect(int skillId) {
    if (m_master)
        m_master->skillAttack.erase(std::to_string(skillId));
}

void DPlayerTroopManager::recordSkill(const char* key) {
    if (!m_master)
        return;
    // emplace leaves an existing entry alone: a skill recorded in round 3 and used again in round
    // 5 keeps 3 as its start.
    const bool inserted = m_master->skillAttack.emplace(key, m_master->getTotalRound()).second;
    CCLOGDEBUG("skill %s %s", key, inserted ? "recorded" : "already recorded");
}

// Sets no upper limit; a heal is held to maxHP in the bar's fire before it gets here.
void DPlayerTroopManager::setHP(int value) {
    const int clamped = std::max(value, 0);
    hp = static_cast<float>(clamped);
    if (m_master)
        m_master->HP = clamped;
    DragonHeartBeat::updateShared(maxHP, hp);
}

// The running skills handle the round before the counter moves. The counter stops at the int
// maximum instead of wrapping.
void DPlayerTroopManager::onRoundPassed() {
    if (skillList)
        skillList->onRoundPassed();
    if (m_master)
        m_master->setTotalRound(saturatingAdd(m_master->getTotalRound(), 1));
}

// Rebuilds the running skills from their recorded start rounds and the current total, so loadStats
// must have found the record first.
void DPlayerTroopManager::restoreSkillEffects() {
    if (!m_master || !skillList)
        return;
    skillList->restoreFromRecord(m_master->skillAttack, m_master->getTotalRound());
    skillList->tickRunningSkills();
}

void DPlayerTroopManager::takeDamage(DDamage* damage) {
    if (!damage || hp <= 0.f)
        return;
    // Each step reads and rewrites damage->amount, so the element reduction applies to what
    // defence has left over.
    damage->amount = applyDefence(damage, this);
    damage->amount = applyDamageReduction(damage);
    // HP is stored from ints, so above 0 it is at least 1 and the clamp bounds stay in order. A
    // hit of 80 on 50 HP becomes 50, and a fully reduced hit still costs 1.
    const int value = saturateToInt(std::clamp(static_cast<float>(damage->amount), 1.0f, hp));
    damage->amount = value;
    if (value < 1)
        return;
    // Must come before showDamage, because the bar reads the team's HP to know where to count to.
    setHP(saturateToInt(static_cast<double>(hp) - value));
    if (m_hpBar)
        m_hpBar->showDamage(value);
    SoundManager::instance()->playEffect35();
    if (hp <= 0.f && skillList)
        skillList->applyRebornSkills();
}

int DPlayerTroopManager::applyDamageReduction(DDamage* damage) {
    // A hit without a source, or with an element outside 0..4, goes through unreduced.
    const int attacker = damage->source ? damage->source->element : kElementNone;
    const int p = attacker >= 0 && attacker <= 4 ? m_reduction[attacker] : 0;
    // With a reduction of 30, an amount of 250 becomes 70 * 250 * 0.01 = 175. The product is taken
    // in long long because it can exceed an int.
    damage->amount =
        saturateToInt(static_cast<double>(static_cast<long long>(100 - p) * damage->amount) * 0.01);
    return damage->amount;
}

void DPlayerTroopManager::heal(int amount, float percentage) {
    if (hp == maxHP)
        return;
    // Without a positive amount the heal is a share of the base recovery: 200 at 150 percent gives
    // 300.
    if (amount <= 0)
        amount = saturateToInt(baseRecover * percentage * 0.01);
    SoundManager::instance()->playEffect36();
    if (m_hpBar)
        m_hpBar->healBy(amount);
}

void DPlayerTroopManager::healFull() {
    // Asks for ten times the maximum and leaves it to the bar's fire to cut that down to what is
    // missing.
    heal(saturateToInt(static_cast<double>(maxHP) * 10.0), 0.f);
}

void DPlayerTroopManager::setDamageReduction(int element, int percentage) {
    if (element >= 0 && element <= 4) {
        // Taking the larger value means a weaker skill can't lower a stronger one: 30 followed by
        // 20 stays 30.
        m_reduction[element] = std::max(m_reduction[element], percentage);
    } else if (element == -1) {
        for (int& r : m_reduction)
            r = std::max(r, percentage);
    }
}

void DPlayerTroopManager::resetDamageReduction() {
    // Zeroing comes first, since setDamageReduction can only raise an entry and old values would
    // otherwise survive the reactivated skills.
    std::fill(std::begin(m_reduction), std::end(m_reduction), 0);
    if (skillList)
        skillList->reactivateSkillOfType(9);
}

int DPlayerTroopManager::getDamageReduction(int element) const {
    return element >= 0 && element <= 4 ? m_reduction[element] : 0;
}

bool DPlayerTroopManager::applyClassElementBonus() {
    bool any = false;
    CCArray* troops = getTroops();
    for (unsigned i = 0; troops && i < troops->count(); ++i) {
        auto* troop = static_cast<DPlayerTroop*>(troops->objectAtIndex(i));
        if (hasClassElementBonus(troop)) {
            troop->addClassElementBonus();
            any = true;
        }
    }
    return any;
}

bool DPlayerTroopManager::hasClassElementBonus(DTroop* troop) {
    CCArray* troops = getTroops();
    if (!troop || !troops || troops->count() == 0)
        return false;
    auto* leader = static_cast<DTroop*>(troops->objectAtIndex(0));
    // The leader, the class and the card must share one element, and the card must already have an
    // attack value this turn.
    return leader->element == m_classElement && m_classElement == troop->element && troop->attackValue > 0;
}

// Counts the mission's soldiers rather than the row's children, which include the HP bar. A
// recovery of 300 with 6 soldiers gives 50.
float DPlayerTroopManager::getDefence() {
    CCArray* soldiers = playerSoldiers();
    const unsigned count = soldiers ? soldiers->count() : 0;
    // No fighters: no defence rather than a division by zero.
    if (count == 0)
        return 0.f;
    return recover / static_cast<float>(count);
}

bool DPlayerTroopManager::hasControl() {
    return m_hpBar && m_hpBar->touchEnabled;
}
