/*
 * Builds a wave from the current round's living fighters, places them side by side and then passes
 * battle events on to them. The row's child list is the one record of who is present: layout, the
 * death test, the count of due enemies and the attack phase all walk it and cast each child to
 * DNPCTroop, so no other kind of node may be added. Hit sequences are counted in pendingHits, and
 * the last one to end reports to DragonNovice. Card boxes gather in m_drops until collectDrops
 * flies them to the counter, where each adds one box to the battle.
 */
#include "battle/enemies/DNPCTroopManager.h"

#include "battle/Dragon.h"
#include "battle/combat/ElementRules.h"
#include "battle/combat/NodeChildren.h"
#include "battle/enemies/DBonusCardBox.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopBoss.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/SoundManager.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "game/missions/SoldierCardAttributes.h"

namespace {
DFreezeHandler& freezeHandler() {
    static DFreezeHandler handler;
    return handler;
}
} // namespace

void setFreezeHandler(DFreezeHandler handler) {
    // Whoever set it, the handler goes with the world: one left by a test (or
    // a battle) must not be called by the next with what it captured gone.
    ccRegisterWorldPurge("DFreezeHandler", kCCPurgeScreens, [] { freezeHandler() = nullptr; });
    freezeHandler() = std::move(handler);
}

bool hasFreezeHandler() {
    return static_cast<bool>(freezeHandler());
}

DNPCTroopManager* DNPCTroopManager::create() {
    DNPCTroopManager* row = new DNPCTroopManager();
    row->m_drops = CCArray::array();
    // The array comes autoreleased, so the row takes its own reference here and gives it back in
    // the destructor.
    row->m_drops->retain();
    row->autorelease();
    return row;
}

DNPCTroopManager::~DNPCTroopManager() {
    m_lockTarget = nullptr;
    if (m_drops) {
        m_drops->removeAllObjects();
        m_drops->release();
    }
}

void DNPCTroopManager::onEnter() {
    CCNode::onEnter();
    pendingHits = 0;
}

void DNPCTroopManager::spawnWave() {
    RoundInfo* round = Dragon::sharedDragon() ? Dragon::sharedDragon()->currentRound() : nullptr;
    if (!round || !round->getSoldiers())
        return;
    CCArray* soldiers = round->getSoldiers();
    for (unsigned i = 0; i < soldiers->count(); ++i) {
        auto* soldier = static_cast<SoldierInfo*>(soldiers->objectAtIndex(i));
        if (soldier && soldier->getCurHP() > 0)
            addEnemy(soldier);
    }
    layoutRow();
}

DNPCTroop* DNPCTroopManager::addEnemy(SoldierInfo* soldier) {
    // An enemy without a cardSize attribute is built as an ordinary one.
    CCString* size = getCardAttribute(soldier, "cardSize");
    const bool boss = size && std::atoi(size->getCString()) == 10;
    DNPCTroop* enemy = boss ? DNPCTroopBoss::create(soldier, this) : DNPCTroop::create(soldier, this);
    if (!enemy)
        return nullptr;
    addChild(enemy);
    enemy->resumeSkills();
    return enemy;
}

// The first pass sums the widths, the second walks from the left edge and places each enemy by its
// middle. Widths 200 and 240 sum to 440, so x starts at (640 - 440) / 2 = 100, the middles fall at
// 200 and 420, and 100 is left over on the right as well. Each half width is cut to a whole
// number, so an enemy 201 wide advances x by 200.
void DNPCTroopManager::layoutRow() {
    int total = 0;
    forEachChildOf(this, [&](CCNode* child) {
        total = saturateToInt(static_cast<float>(total) + child->getContentSizeInPixels().width);
    });
    int x = static_cast<int>((640 - total) * 0.5);
    int i = 0;
    forEachChildOf(this, [&](CCNode* child) {
        auto* enemy = static_cast<DNPCTroop*>(child);
        const int half = static_cast<int>(child->getContentSizeInPixels().width * 0.5f);
        x += half;
        enemy->placeAtX(static_cast<float>(x));
        enemy->playEntrance(static_cast<float>(i * 0.6));
        x += half;
        ++i;
    });
}

bool DNPCTroopManager::isAllDead() {
    bool anyAlive = false;
    forEachChildOf(this, [&](CCNode* child) {
        if (static_cast<DNPCTroop*>(child)->hp > 0.f)
            anyAlive = true;
    });
    return !anyAlive;
}

int DNPCTroopManager::countDueEnemies() {
    int due = 0;
    forEachChildOf(this, [&](CCNode* child) {
        if (static_cast<DNPCTroop*>(child)->isDue())
            ++due;
    });
    return due;
}

// The wait is an action of the row itself, so removing the row with cleanup cancels the phase. A
// second call does not replace the first: both would run.
void DNPCTroopManager::runEnemyPhaseAfter(float delay) {
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(delay),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCTroopManager::runEnemyPhase))));
}

void DNPCTroopManager::runEnemyPhase() {
    int k = 0;
    forEachChildOf(this, [&](CCNode* child) {
        auto* enemy = static_cast<DNPCTroop*>(child);
        if (!enemy->isDue())
            return;
        enemy->strike(CCPoint(320, 560), static_cast<float>(k * 0.1333));
        // Counts strikers, not places in the row, so enemies that are not due leave no gap: if the
        // first and third are due, they strike at 0 and 0.1333 s.
        ++k;
    });
}

// With fewer than two children nothing changes, not even an existing lock. Otherwise the old mark
// comes off first, which serves both outcomes: tapping the locked enemy again ends there with no
// target, while another enemy takes the lock over. A null enemy just clears it.
void DNPCTroopManager::toggleLockOn(DNPCTroop* enemy) {
    if (!getChildren() || getChildren()->count() < 2)
        return;
    if (m_lockTarget)
        m_lockTarget->setLockMark(false);
    if (enemy == m_lockTarget) {
        m_lockTarget = nullptr;
        return;
    }
    m_lockTarget = enemy;
    if (enemy) {
        enemy->setLockMark(true);
        SoundManager::instance()->playEffect18();
    }
}

// Compares the count before the decrement, so the report goes out only on the step from 1 to 0.
// Three running sequences go 3, 2, 1, 0 and the third call reports; a call at 0 does not.
void DNPCTroopManager::onHitFinished() {
    const int before = pendingHits;
    pendingHits -= 1;
    if (before == 1)
        DragonNovice::shared()->onEnemyHitsLanded();
}

void DNPCTroopManager::onEnemyKilled(DNPCTroop* enemy) {
    // The lock pointer holds no reference, so it is cleared before the enemy dies and can leave
    // the row.
    if (enemy == m_lockTarget) {
        enemy->setLockMark(false);
        m_lockTarget = nullptr;
    }
    enemy->die();
}

void DNPCTroopManager::addDrop(DBonusCardBox* box) {
    if (box)
        m_drops->addObject(box);
}

void DNPCTroopManager::collectDrops() {
    for (unsigned i = 0; i < m_drops->count(); ++i)
        flyDropToCounter(static_cast<DBonusCardBox*>(m_drops->objectAtIndex(i)));
    // Emptied only after the loop: flyDropToCounter takes a box without a picture off its parent
    // at once and still reads its shadow afterwards, so the list's reference must last until then.
    // Emptying also keeps a second call from flying the same boxes again.
    m_drops->removeAllObjects();
}

void DNPCTroopManager::flyDropToCounter(DBonusCardBox* box) {
    CCSprite* picture = box->getPicture();
    const float s = CC_CONTENT_SCALE_FACTOR();
    if (picture) {
        picture->stopAllActions();
        const CCPoint at = box->getPosition();
        ccBezierConfig path;
        // The targets are in pixels and are divided by the scale factor to match getPosition, then
        // made relative to the box because the picture moves inside it. At scale 2 with the box at
        // (100, 200), the end is (225 - 100, 465 - 200) = (125, 265).
        path.controlPoint1 = CCPoint(450 / s - at.x, 900 / s - at.y);
        path.controlPoint2 = path.controlPoint1;
        path.endPosition = CCPoint(450 / s - at.x, 930 / s - at.y);
        CCFiniteTimeAction* fly = CCSpawn::actions(CCBezierTo::actionWithDuration(0.6f, path),
                                                   CCScaleTo::actionWithDuration(0.6f, 0.5f),
                                                   CCFadeOut::actionWithDuration(0.6f), nullptr);
        picture->runAction(CCSequence::actionOneTwo(
            fly,
            CCCallFuncO::actionWithTarget(this, callfuncO_selector(DNPCTroopManager::onDropArrived), box)));
    } else {
        // With no picture to fly, the box is counted at once, so the total does not depend on the
        // animation.
        onDropArrived(box);
    }
    if (CCSprite* shadow = box->getShadow())
        shadow->runAction(CCFadeOut::actionWithDuration(0.3f));
}

void DNPCTroopManager::onDropArrived(CCObject* object) {
    if (Dragon* dragon = Dragon::sharedDragon())
        dragon->addBoxes(1);
    if (auto* box = dynamic_cast<CCNode*>(object))
        box->removeFromParentAndCleanup(true);
}

int DNPCTroopManager::getDefence() {
    RoundInfo* round = Dragon::sharedDragon() ? Dragon::sharedDragon()->currentRound() : nullptr;
    // No round (none yet, or past the last one): no defence.
    if (!round)
        return 0;
    // A recover of 150 with a defenceFactor of 0.5 gives 75.
    return saturateToInt(static_cast<float>(round->getRecover()) * defenceFactor);
}

// Does nothing unless a handler is installed and a battle exists, since the handler needs the
// battle's effect layer.
void DNPCTroopManager::startFreeze(float seconds) {
    if (freezeHandler() && !Dragon::noInstance())
        freezeHandler()(seconds, Dragon::sharedDragon()->getEffectLayer());
}
