/*
 * Connects the skills to the running battle in both directions. Skills ask through DSkillBattle,
 * and the calls go to the team, the enemy row or the board; troops ask through DSkillHooks, and
 * those calls go to DSkillManager or the buff icons. Team and row are looked up afresh on each
 * call, so without a battle layer the getters answer with neutral values and the setters do
 * nothing. install must run before any of this works, and again after a world reset.
 */
#include "battle/skills/DSkillBattleLive.h"

#include "battle/Dragon.h"
#include "battle/combat/DTroop.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/combat/DTroopSkillList.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/enemies/DNPCTroopRoundLabel.h"
#include "battle/skills/DSkillDisplay.h"
#include "battle/skills/DSkillManager.h"
#include "battle/skills/DTroopSKillManager.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroopManager.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCWorldReset.h"

namespace {

// One static object serves as both binding and hooks. It holds no battle state of its own, so it
// can stay in place from one battle to the next.
DSkillBattleLive g_live;
// True once install has put in its own freeze handler, so that uninstall knows whether there is
// one to take away.
bool g_ownFreezeHandler = false;

// Null while no battle layer exists. theTeam and theRow pass that null on, and their callers check
// for it.
Dragon* battleLayer() {
    return Dragon::sharedDragon();
}

DPlayerTroopManager* theTeam() {
    Dragon* dragon = battleLayer();
    return dragon ? dragon->getTeam() : nullptr;
}

DNPCTroopManager* theRow() {
    Dragon* dragon = battleLayer();
    return dragon ? dragon->getEnemyRow() : nullptr;
}

// Keeps the array's order and leaves out children that are not troops. A null array gives an empty
// list. The result is a copy of the pointers, so changes to the array do not disturb a loop over
// it, but the troops are not retained.
std::vector<DTroop*> troopsOf(CCArray* children) {
    std::vector<DTroop*> troops;
    for (unsigned int i = 0; children && i < children->count(); ++i)
        if (auto* troop = dynamic_cast<DTroop*>(children->objectAtIndex(i)))
            troops.push_back(troop);
    return troops;
}

// Runs at the world reset. The binding, hooks and factory are cleared whoever installed them; the
// freeze handler only if install has added one since the last reset.
void uninstall() {
    DSkillBattle::setCurrent(nullptr);
    DSkillHooks::install(nullptr);
    DTroopSkillList::setFactory(nullptr);
    if (g_ownFreezeHandler)
        setFreezeHandler(nullptr);
    g_ownFreezeHandler = false;
}

} // namespace

// Can be called repeatedly: the binding is simply set again, and the other parts are added only
// where none is present. Unlike hooks and factory, a binding that is already there is replaced.
void DSkillBattleLive::install() {
    DSkillBattle::setCurrent(&g_live);
    // Hooks or lists a test put in place stay.
    if (!DSkillHooks::isInstalled())
        DSkillHooks::install(&g_live);
    if (!DTroopSkillList::hasFactory())
        DTroopSkillList::setFactory(
            [](DTroop* troop) -> DTroopSkillList* { return DTroopSKillManager::createForTroop(troop); });
    // Until the board puts its own in place, a freeze starts the board's
    // free-move period directly.
    if (!hasFreezeHandler()) {
        // The lambda captures nothing and fetches the board's manager when the freeze starts, so
        // it holds no pointer that could go stale.
        setFreezeHandler([](float seconds, CCNode* effectLayer) {
            DItemLogicManager::sharedManager()->startFreeMove(seconds, effectLayer);
        });
        g_ownFreezeHandler = true;
    }
    ccRegisterWorldPurge("DSkillBattleLive", kCCPurgeScreens, uninstall);
}

// Null also when the troop's list came from another factory and is not a DTroopSKillManager, so
// callers must check the result even for a valid troop.
DTroopSKillManager* DSkillBattleLive::skillListOf(DTroop* troop) {
    return troop ? dynamic_cast<DTroopSKillManager*>(troop->getSkillList()) : nullptr;
}
// 0 stands for no skill; DSkill::create answers it with null.
int DSkillBattleLive::activeSkillOf(DTroop* troop) {
    return troop ? troop->skill : 0;
}
int DSkillBattleLive::passiveSkillOf(DTroop* troop) {
    return troop ? troop->passiveSkill : 0;
}
// No troop gives -1 here, not 0 as in the getters around it.
int DSkillBattleLive::elementOf(DTroop* troop) {
    return troop ? troop->element : -1;
}
float DSkillBattleLive::attackOf(DTroop* troop) {
    return troop ? troop->attack : 0.f;
}
float DSkillBattleLive::baseAttackOf(DTroop* troop) {
    return troop ? troop->baseAttack : 0.f;
}
// Changes the current attack only. baseAttack stays as it was, so an effect can be worked out from
// it again or undone.
void DSkillBattleLive::setAttack(DTroop* troop, float attack) {
    if (troop)
        troop->attack = attack;
}
float DSkillBattleLive::baseRecoverOf(DTroop* troop) {
    return troop ? troop->baseRecover : 0.f;
}
float DSkillBattleLive::baseMultiHitOf(DTroop* troop) {
    return troop ? troop->baseMultiHit : 0.f;
}
// As with the attack, baseMultiHit is left alone and remains available through baseMultiHitOf.
void DSkillBattleLive::setMultiHit(DTroop* troop, float percent) {
    if (troop)
        troop->multiHit = percent;
}
// This and the next two calls go through the troop's own methods instead of writing fields,
// because the troop keeps its records there.
void DSkillBattleLive::addSkillEffect(DTroop* troop, int id) {
    if (troop)
        troop->addSkillEffect(id);
}
void DSkillBattleLive::updateSkill(DTroop* troop, int id) {
    if (troop)
        troop->updateSkill(id);
}
void DSkillBattleLive::removeSkillEffect(DTroop* troop, int id) {
    if (troop)
        troop->removeSkillEffect(id);
}
// The troop returns a general node; the result is null if that is not a DSkillDisplay, even though
// an icon may have been made.
DSkillDisplay* DSkillBattleLive::showBuffIcon(DTroop* troop, int value, int id) {
    return troop ? dynamic_cast<DSkillDisplay*>(troop->showBuffIcon(value, id)) : nullptr;
}

// Only a player's card can do this; for any other troop, or null, the cast fails and nothing
// happens.
void DSkillBattleLive::skillAttack(DTroop* card, int damage, bool all) {
    if (auto* playerTroop = dynamic_cast<DPlayerTroop*>(card))
        playerTroop->skillAttack(damage, all);
}

// The team manager is itself a DTroop, so a skill can have the whole team as its holder, just like
// a single card.
DTroop* DSkillBattleLive::team() {
    return theTeam();
}
std::vector<DTroop*> DSkillBattleLive::teamRow() {
    DPlayerTroopManager* team = theTeam();
    return team ? troopsOf(team->getTroops()) : std::vector<DTroop*>{};
}
// Without a team both this and teamMaxHP give 0, so a caller that divides one by the other must
// check first.
float DSkillBattleLive::teamHP() {
    DPlayerTroopManager* team = theTeam();
    return team ? team->hp : 0.f;
}
float DSkillBattleLive::teamMaxHP() {
    DPlayerTroopManager* team = theTeam();
    return team ? team->maxHP : 0.f;
}
void DSkillBattleLive::healTeam(int amount) {
    if (DPlayerTroopManager* team = theTeam())
        team->heal(amount, 0.f);
}
void DSkillBattleLive::setDamageReduction(int element, int percent) {
    if (DPlayerTroopManager* team = theTeam())
        team->setDamageReduction(element, percent);
}
void DSkillBattleLive::resetDamageReduction() {
    if (DPlayerTroopManager* team = theTeam())
        team->resetDamageReduction();
}

std::vector<DTroop*> DSkillBattleLive::enemies() {
    DNPCTroopManager* row = theRow();
    return row ? troopsOf(row->getEnemies()) : std::vector<DTroop*>{};
}
// The factor belongs to the row, not to one enemy, and each call replaces the last value; two
// effects do not multiply.
void DSkillBattleLive::setEnemyDefenceFactor(float factor) {
    if (DNPCTroopManager* row = theRow())
        row->defenceFactor = factor;
}
// Enemy troops only: a card or null fails the cast and takes no damage. The same holds for
// takePoisonDamage.
void DSkillBattleLive::takePercentDamage(DTroop* enemy, int percent, DTroop* user) {
    if (auto* npc = dynamic_cast<DNPCTroop*>(enemy))
        npc->takePercentDamage(static_cast<float>(percent), user);
}
void DSkillBattleLive::takePoisonDamage(DTroop* enemy, int percent) {
    if (auto* npc = dynamic_cast<DNPCTroop*>(enemy))
        npc->takePoisonDamage(static_cast<float>(percent));
}
// Lowering the counter lengthens the wait. With a period of 3, a counter of 1 and 2 rounds, the
// counter becomes -1 and the result rises from 2 to 4. The counter may go below zero, and the cast
// drops any fraction.
int DSkillBattleLive::delayEnemyTurn(DTroop* enemy, int rounds) {
    if (!enemy)
        return 0;
    enemy->turnCounter -= static_cast<float>(rounds);
    auto* npc = dynamic_cast<DNPCTroop*>(enemy);
    // The label is optional: the counter above has already moved, so the delay holds even when
    // there is nothing to show it on.
    if (npc && npc->getRoundLabel())
        npc->getRoundLabel()->showCounter(enemy->turnPeriod, enemy->turnCounter);
    return static_cast<int>(enemy->turnPeriod - enemy->turnCounter);
}

// Goes to the enemy row, not straight to the board, so without a row there is no freeze.
void DSkillBattleLive::startFreeze(float seconds) {
    if (DNPCTroopManager* row = theRow())
        row->startFreeze(seconds);
}
// The board calls from here on use the shared manager directly and, unlike those for team and row,
// do not check for a battle layer.
void DSkillBattleLive::setMoveTime(float seconds) {
    DItemLogicManager::sharedManager()->setMoveTime(seconds);
}
void DSkillBattleLive::resetMoveTime() {
    DItemLogicManager::sharedManager()->resetMoveTime();
}
bool DSkillBattleLive::hasGemOfType(int type) {
    return DItemLogicManager::sharedManager()->hasGemOfType(type);
}
void DSkillBattleLive::changeGemType(int from, int to) {
    DItemLogicManager::sharedManager()->changeGemType(from, to);
}

// The hook side starts here: a troop asks, and DSkillManager does the work, reaching the troops
// again through the DSkillBattle methods above.
void DSkillBattleLive::applyPassiveSkill(DTroop* troop) {
    DSkillManager::sharedManager()->applyPassiveSkill(troop);
}
bool DSkillBattleLive::canUseActiveSkill(DPlayerTroop* troop) {
    return DSkillManager::sharedManager()->canUseActiveSkill(troop);
}
void DSkillBattleLive::useActiveSkill(DPlayerTroop* troop) {
    DSkillManager::sharedManager()->useActiveSkill(troop);
}
CCNode* DSkillBattleLive::createBuffIcon(DTroop* troop, int value, int skillId, bool enemy) {
    if (!troop)
        return nullptr;
    // The flag alone picks the kind of icon; the troop's class is not checked, so the caller must
    // pass the right value. Both kinds are added to the troop's own buffNode.
    if (enemy)
        return DSkillDisplay_NPC::addToBuffNode(troop->buffNode, value, skillId);
    return DSkillDisplay::addToBuffNode(troop->buffNode, value, skillId);
}
