/*
 * Runs one enemy of a wave from its hidden build through entrance, hits and strikes to its death
 * and drops. Damage changes HP at once, while the shaking, bar, label and effects follow on
 * timers; the tagged hit sequence ends in endOfHit, which reports to the row and only then hands
 * over a dead enemy. In the other direction strike() sends a dot whose landing hits the team
 * through DCombatManager. Positions are kept in row coordinates and go through Dragon's
 * enemyRowToRoot before they are used on the effect or drop layer.
 */
#include "battle/enemies/DNPCTroop.h"

#include <algorithm>
#include <cstdio>

#include "battle/Dragon.h"
#include "battle/combat/DCombatManager.h"
#include "battle/combat/DDamage.h"
#include "battle/combat/DSkillHooks.h"
#include "battle/combat/DTroopSkillList.h"
#include "battle/combat/ElementRules.h"
#include "battle/combat/NodeChildren.h"
#include "battle/effects/CCSprite_Spark.h"
#include "battle/enemies/DBonusCardBox.h"
#include "battle/enemies/DBonusCoin.h"
#include "battle/enemies/DFlyDot.h"
#include "battle/enemies/DNPCDamageLabel.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/enemies/DNPCTroopRoundLabel.h"
#include "battle/enemies/DNPCTroopSprite.h"
#include "battle/enemies/DTroopRestrianSprite.h"
#include "common/CardAttributes.h"
#include "common/CardPictureFile.h"
#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCAnimate.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCPointExtension.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/resources/ResourceUpdate.h"

namespace {
constexpr int kTopZ = 2147483646;
constexpr int kShakeTag = 1;

// Seconds from the start of the turn's hits until the hit with this order lands, 0.16665 s apart:
// order 0 gives 0.233331 and order 3 gives 0.733281. The first 0.233331 s is the flight time of
// the attacker's dot.
double hitDelay(int order) {
    return order * 0.03333 * 5.0 + 0.233331;
}

Dragon* dragonOrNull() {
    return Dragon::sharedDragon();
}
} // namespace

DNPCTroop* DNPCTroop::create(SoldierInfo* soldier, DNPCTroopManager* row) {
    DNPCTroop* enemy = new DNPCTroop();
    enemy->autorelease();
    return enemy->setUp(soldier, row) ? enemy : nullptr;
}

bool DNPCTroop::setUp(SoldierInfo* fighter, DNPCTroopManager* row) {
    soldier = fighter;
    m_row = row;
    m_damageLabels = CCArray::array();
    // array() returns an autoreleased object, so it is retained here and released in the
    // destructor.
    m_damageLabels->retain();
    initTroop();
    return true;
}

DNPCTroop::~DNPCTroop() {
    if (m_damageLabels) {
        m_damageLabels->removeAllObjects();
        m_damageLabels->release();
    }
    m_row = nullptr;
}

void DNPCTroop::onEnter() {
    DTroop::onEnter();
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    // Observers are tied to the time in the scene: outside it the enemy counts no rounds and its
    // touch is not toggled. Each observer added here needs its removal in onExit.
    centre->addObserver(this, callfuncO_selector(DNPCTroop::onUpdateRound), "UpdateRound", nullptr);
    centre->addObserver(this, callfuncO_selector(DTroop::toggleTouch), "PlayerControll", nullptr);
}

void DNPCTroop::onExit() {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    centre->removeObserver(this, "UpdateRound");
    centre->removeObserver(this, "PlayerControll");
    DTroop::onExit();
}

// Counts one round up towards turnPeriod; onStrikeLanded sets the counter back to 0.
void DNPCTroop::onUpdateRound(CCObject*) {
    turnCounter += 1.f;
    if (m_roundLabel)
        m_roundLabel->showCounter(turnPeriod, turnCounter);
    onRoundPassed();
}

// A picture that cannot be loaded leaves an empty sprite, so the node is still initialised, and
// the result is false.
bool DNPCTroop::loadImage() {
    const std::string file = enemyPictureFile(attributeText("cardImage"));
    if (CCSprite_BaseTouch::initWithFile(getResourcePath(file).c_str()))
        return true;
    CCLOGWARN("enemy: picture %s cannot be loaded", file.c_str());
    CCSprite::init();
    return false;
}

bool DNPCTroop::loadStats() {
    const bool ok = DTroop::loadStats();
    isEnemy = 1;
    initAttackCounter();
    schedule(schedule_selector(DNPCTroop::onFirstFrame));
    return ok;
}

// Runs for a single tick, since it unschedules itself first. Size 10 enemies sparkle every 2 s
// from then on.
void DNPCTroop::onFirstFrame(float) {
    unschedule(schedule_selector(DNPCTroop::onFirstFrame));
    if (cardSize == 10 && m_troopSprite)
        m_troopSprite->sparkleEvery(2.0f);
}

void DNPCTroop::build() {
    scaleBySize();
    // createBuffNode and createHPBar add to m_holder, so it must exist before DTroop::build and
    // the create calls below.
    m_holder = CCNode::node();
    addChild(m_holder, kTopZ);
    DTroop::build();
    // The node's own image is made transparent for good here; the entrance fades in m_troopSprite
    // instead.
    setOpacity(0);
    createSprite();
    createHPBar();
    m_roundLabel = DNPCTroopRoundLabel::create(static_cast<int>(turnPeriod - turnCounter));
    if (m_roundLabel) {
        m_roundLabel->setPositionInPixels(getRoundLabelPosition());
        m_holder->addChild(m_roundLabel);
    }
    // Hidden until the entrance.
    const CCPoint away(5000, 5000);
    if (m_troopSprite)
        m_troopSprite->setOpacity(0);
    if (m_hpBarBack)
        m_hpBarBack->setOpacity(0);
    // The bar and the buff line are moved out of view instead of faded; playEntrance moves them
    // back by the same 5000, so the two offsets must stay equal.
    if (m_hpBar)
        m_hpBar->setPosition(ccpAdd(m_hpBar->getPosition(), away));
    if (buffNode)
        buffNode->setPosition(ccpAdd(buffNode->getPosition(), away));
    if (m_roundLabel)
        m_roundLabel->hide();
    const CCSize& size = getContentSizeInPixels();
    m_restrainArrow = DTroopRestrianSprite::create();
    if (m_restrainArrow) {
        m_restrainArrow->setBasePosition(CCPoint(size.width * 0.5f, size.height - 125.f));
        m_holder->addChild(m_restrainArrow, kTopZ);
    }
    // An overlay of the enemy's own texture, one level above the picture, with its corner on the
    // node's corner so that the two cover each other. strike() makes it flicker.
    m_flash = CCSprite_Spark::createWithTexture(getTexture());
    if (m_flash) {
        m_flash->setAnchorPoint(CCPoint(0, 0));
        m_flash->pulseTime = 0.13f;
        m_flash->peak = 180.f;
        addChild(m_flash, 1, kTagFlash);
    }
}

void DNPCTroop::createBuffNode() {
    buffNode = CCNode::node();
    buffNode->setPositionInPixels(getBuffNodePosition());
    m_holder->addChild(buffNode, kTopZ);
}

void DNPCTroop::createSprite() {
    m_troopSprite = DNPCTroopSprite::createForTroop(this, isTappable());
    if (m_troopSprite)
        addChild(m_troopSprite, 0, kTagPicture);
}

void DNPCTroop::createHPBar() {
    char name[48];
    std::snprintf(name, sizeof name, "NPCHPBg_%d.png", cardSize);
    CCSpriteFrame* backFrame = getSpriteFrameWithPlist(name, "DragonPics.plist");
    // Without the background there is no bar or icon at all, so later code checks these pointers
    // before use.
    if (!backFrame)
        return;
    m_hpBarBack = CCSprite::spriteWithSpriteFrame(backFrame);
    m_hpBarBack->setPositionInPixels(getHPBarPosition());
    const CCSize& back = m_hpBarBack->getContentSizeInPixels();
    std::snprintf(name, sizeof name, "NPCHPBar_%d_%d.png", element, cardSize);
    m_hpBar = CCProgressTimer::progressWithFile(getResourcePath(name).c_str());
    if (m_hpBar) {
        m_hpBar->setType(kCCProgressTimerTypeHorizontalBarLR);
        // A maxHP of 0 gives 0 instead of a division by zero; full HP ends up as 99.999 after the
        // next line.
        const double percent = maxHP > 0.f ? static_cast<double>(hp) * 100.0 / maxHP : 0.0;
        m_hpBar->setPercentage(static_cast<float>(percent) - 0.001f);
        m_hpBar->setPositionInPixels(CCPoint(back.width * 0.5f, back.height * 0.5f));
        m_hpBarBack->addChild(m_hpBar);
    }
    std::snprintf(name, sizeof name, "NPCHPIcon_%d.png", element);
    if (CCSpriteFrame* iconFrame = getSpriteFrameWithPlist(name, "DragonPics.plist")) {
        m_hpIcon = CCSprite::spriteWithSpriteFrame(iconFrame);
        // Anchored at its right edge, the icon reaches only 8 into the bar and sticks out to the
        // left.
        m_hpIcon->setAnchorPoint(CCPoint(1, 0.5f));
        m_hpIcon->setPositionInPixels(CCPoint(8, back.height * 0.5f));
        m_hpIcon->setOpacity(0);
        m_hpBarBack->addChild(m_hpIcon);
    }
    m_holder->addChild(m_hpBarBack, 2, kTagBarBack);
}

CCPoint DNPCTroop::getRoundLabelPosition() {
    return CCPoint(10, getContentSizeInPixels().height - 14.f);
}

CCPoint DNPCTroop::getHPBarPosition() {
    const CCSize& size = getContentSizeInPixels();
    return CCPoint(size.width * 0.5f + 5.f, size.height - 220.f);
}

CCPoint DNPCTroop::getBuffNodePosition() {
    return CCPoint(30, getContentSizeInPixels().height - 190.f);
}

// Sets y so that y plus half the height comes to 265 for any picture: a height of 400 gives y 65.
// That puts getEffectPoint at y 55 whatever the height.
void DNPCTroop::placeAtX(float x) {
    setPositionInPixels(CCPoint(x, 265.f - getContentSizeInPixels().height * 0.5f));
}

CCPoint DNPCTroop::getEffectPoint() {
    const CCPoint& p = getPositionInPixels();
    return CCPoint(p.x, p.y + getContentSizeInPixels().height * 0.5f - 210.f);
}

CCPoint DNPCTroop::getDropPoint() {
    return CCPoint(getPositionInPixels().x, 160);
}

// Without a Dragon the row position is returned unconverted.
CCPoint DNPCTroop::positionInLayer() const {
    Dragon* dragon = dragonOrNull();
    return dragon ? dragon->enemyRowToRoot(getPositionInPixels()) : getPositionInPixels();
}

// Undoes the hiding done in build() after the delay. It should run once per build: the bar and
// buff line are moved by a relative step, so a second run would push them 5000 off the other way.
void DNPCTroop::playEntrance(float delay) {
    auto fadeIn = [delay](CCNode* node) {
        if (!node)
            return;
        node->runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0, 0),
                                            CCDelayTime::actionWithDuration(delay),
                                            CCFadeIn::actionWithDuration(0.3f), nullptr));
    };
    fadeIn(m_troopSprite);
    fadeIn(m_hpBarBack);
    fadeIn(m_hpIcon);
    if (m_roundLabel)
        m_roundLabel->fadeInAfter(delay);
    auto comeBack = [delay](CCNode* node) {
        if (!node)
            return;
        node->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(delay),
                                                 CCMoveBy::actionWithDuration(0, CCPoint(-5000, -5000))));
    };
    comeBack(m_hpBar);
    comeBack(buffNode);
}

// Puts a buff icon into the first gap of the line; skill ids outside 100 to 499 get none. The hook
// may hand back an icon that already has a parent, so the icon is skipped in the search and added
// only when it has no parent.
CCNode* DNPCTroop::showBuffIcon(int value, int skillId) {
    if (skillId < 100 || skillId > 499)
        return nullptr;
    CCNode* icon = DSkillHooks::current()->createBuffIcon(this, value, skillId, true);
    if (!icon)
        return nullptr;
    // The first free slot of the line: the k-th sibling expected at x = 40 k.
    int k = 0;
    bool free = false;
    // Siblings visited at x 0, 40 and 120 leave k at 2, since 120 is not the expected 80, and the
    // icon goes to 80. Without a gap k ends as the number of siblings.
    forEachChildOf(buffNode, [&](CCNode* sibling) {
        if (free || sibling == icon)
            return;
        if (sibling->getPositionInPixels().x != 40.f * k)
            free = true;
        else
            ++k;
    });
    icon->setPositionInPixels(CCPoint(40.f * k, 0));
    if (!icon->getParent())
        buffNode->addChild(icon);
    return icon;
}

void DNPCTroop::showRestrain(int gemElement) {
    if (!m_restrainArrow)
        return;
    // A multiplier of exactly 1 means no advantage either way and leaves the arrow as it is.
    const float m = getElementMultiplier(gemElement, element);
    if (m == 1.0f)
        return;
    m_restrainArrow->show(m > 1.0f);
}

void DNPCTroop::hideRestrain() {
    if (m_restrainArrow)
        m_restrainArrow->hideArrow();
}

// Applies a hit in a fixed order: defence first, then the element bonus worked out on the reduced
// amount. HP falls immediately, so later hits of the same turn see the new value, while all
// visuals wait d seconds for the dot to arrive.
void DNPCTroop::takeHit(DDamage* damage) {
    if (!damage)
        return;
    const int n = damage->order;
    const float d = static_cast<float>(hitDelay(n));
    if (skillList)
        skillList->flashSkillIcon(8);
    startHitSequence(d);
    damage->amount = applyDefence(damage, this);
    const int bonus = getElementBonus(damage, this);
    const int total = saturatingAdd(damage->amount, bonus);
    // The label reads damage->amount as its base, so it must be made before the total overwrites
    // that field. With 100 after defence and a bonus of 50 it starts at 100 and counts on by 50;
    // after the overwrite the element part would be 0.
    spawnDamageLabel(damage, total, n);
    damage->amount = total;
    loseHP(total, d);
    showAttackEffect(d, damage->source);
    flyDotFromAttacker(damage->source, d);
}

// Keeps at most one hit sequence running. A hit that comes while one is running replaces it and
// does not raise pendingHits again, so three quick hits add 1 and end in one endOfHit, timed by
// the last call. Raising the count for each of them would leave the row waiting for reports that
// never come.
void DNPCTroop::startHitSequence(float delay) {
    if (getActionByTag(kTagHitSequence))
        stopActionByTag(kTagHitSequence);
    else if (m_row)
        m_row->pendingHits += 1;
    CCAction* sequence = CCSequence::actions(
        CCDelayTime::actionWithDuration(delay),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCTroop::startShaking)),
        CCDelayTime::actionWithDuration(kHitShake),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCTroop::endOfHit)), nullptr);
    sequence->setTag(kTagHitSequence);
    runAction(sequence);
}

void DNPCTroop::startShaking() {
    if (m_troopSprite)
        m_troopSprite->startShake();
}

// Closes a burst of hits. The retain keeps this enemy alive through the calls into the row, which
// may drop it. Death is checked only here, so an enemy at 0 HP stays until its last hit has been
// shown, and the row hears of the finished hit before the kill.
void DNPCTroop::endOfHit() {
    retain();
    if (m_row)
        m_row->onHitFinished();
    if (m_troopSprite)
        m_troopSprite->stopShake();
    // Only the list lets go of the labels; those on the effect layer stay there until they remove
    // themselves.
    m_damageLabels->removeAllObjects();
    if (hp <= 0.f && m_row)
        m_row->onEnemyKilled(this);
    release();
}

// Without an effect layer no label is made. The difference between total and base becomes the
// label's element part, and the source's element gives the colour.
void DNPCTroop::spawnDamageLabel(DDamage* damage, int total, int order) {
    Dragon* dragon = dragonOrNull();
    CCNode* effects = dragon ? dragon->getEffectLayer() : nullptr;
    if (!effects)
        return;
    CCPoint from;
    ccColor3B colour;
    if (damage->source) {
        from = damage->source->getPositionInPixels();
        colour = getElementColor(damage->source->element);
    } else {
        // With no attacker the number comes from a random x and takes the enemy's own element
        // colour.
        from = CCPoint(static_cast<float>(GameRandom::shared()->looks().below(640)), 0);
        colour = getElementColor(element);
    }
    const int base = damage->amount;
    DNPCDamageLabel* label = DNPCDamageLabel::create(
        base, static_cast<float>(total) - static_cast<float>(base), order, colour, from, this, effects);
    if (label)
        m_damageLabels->addObject(label);
}

void DNPCTroop::loseHP(int amount, float delay) {
    // Subtracting in double and saturating avoids integer overflow on huge hits.
    setHP(saturateToInt(static_cast<double>(hp) - amount));
    // Read after setHP, so p is the new level: 150 of 200 HP minus 100 gives 25. The bar reaches
    // it over the length of the shake.
    const float p = hp > 0.f && maxHP > 0.f ? hp * 100.f / maxHP : 0.f;
    if (!m_hpBar)
        return;
    m_hpBar->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(delay),
                                                CCProgressTo::actionWithDuration(kHitShake, p)));
}

void DNPCTroop::showAttackEffect(float delay, DTroop* attacker) {
    Dragon* dragon = dragonOrNull();
    CCNode* effects = dragon ? dragon->getEffectLayer() : nullptr;
    CCSpriteFrame* first = getSpriteFrameWithPlist("AttackEffect_0_0.png", "AttackEffect_0.plist");
    if (!effects || !first)
        return;
    CCSprite* effect = CCSprite::spriteWithSpriteFrame(first);
    // Parked out of view until the hit lands; the zero-length move then brings it to the enemy.
    // The target point is worked out now, not when the delay ends.
    effect->setPositionInPixels(CCPoint(5000, 5000));
    effect->setAnchorPoint(CCPoint(0.5f, 0));
    effects->addChild(effect, 3);
    const CCPoint at = dragon->enemyRowToRoot(getEffectPoint());
    effect->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay),
        CCMoveTo::actionWithDuration(
            0, CCPoint(at.x / CC_CONTENT_SCALE_FACTOR(), at.y / CC_CONTENT_SCALE_FACTOR())),
        createAttackEffectAnimation(attacker),
        CCCallFunc::actionWithTarget(effect, callfunc_selector(CCNode::removeFromParent)), nullptr));
}

void DNPCTroop::flyDotFromAttacker(DTroop* attacker, float delay) {
    Dragon* dragon = dragonOrNull();
    if (!attacker || !dragon || !dragon->getEffectLayer())
        return;
    const CCPoint from = dragon->teamNodeCentreToRoot(attacker);
    // The dot leaves 0.233331 s early and flies just as long, so it arrives with the hit: a delay
    // of 0.733281 starts it at 0.49995. A delay of 0 turns negative, and launch raises it to 0.
    DFlyDot::launch(from, positionInLayer(), getElementColor(attacker->element), 0.233331f,
                    static_cast<float>(delay - 0.233331), dragon->getEffectLayer(), nullptr, nullptr);
}

// Starts the enemy's attack; the damage is dealt in onStrikeLanded, stagger + 0.2 s from now,
// whether a dot flies or not.
void DNPCTroop::strike(const CCPoint& target, float stagger) {
    Dragon* dragon = dragonOrNull();
    CCNode* effects = dragon ? dragon->getEffectLayer() : nullptr;
    DFlyDot* dot = DFlyDot::launch(positionInLayer(), target, getElementColor(element), 0.2f, stagger,
                                   effects, this, callfunc_selector(DNPCTroop::onStrikeLanded));
    if (!dot) {
        // Nothing to fly: the strike still lands on time.
        runAction(CCSequence::actionOneTwo(
            CCDelayTime::actionWithDuration(stagger + 0.2f),
            CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCTroop::onStrikeLanded))));
    }
    if (m_flash) {
        // Four flickers of 0.13 s, the first two before the dot leaves: a stagger of 0.5 makes
        // them run from 0.24 to 0.76 s.
        m_flash->runAction(CCSequence::actionOneTwo(
            CCDelayTime::actionWithDuration(std::max(0.f, stagger - 2 * 0.13f)),
            CCRepeat::actionWithAction(CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(0.065f, 180),
                                                                CCFadeTo::actionWithDuration(0.065f, 0)),
                                       4)));
    }
}

// The attack value is read on landing, so a change to attack during the flight still counts. The
// round counter restarts here too, not when the strike begins.
void DNPCTroop::onStrikeLanded() {
    turnCounter = 0.f;
    if (m_roundLabel)
        m_roundLabel->setRounds(static_cast<int>(turnPeriod));
    attackValue = saturateToInt(attack);
    DCombatManager::sharedManager()->hitTeam(DDamage::create(attackValue, this, 0));
}

void DNPCTroop::onTapped() {
    if (touchEnabled && m_row)
        m_row->toggleLockOn(this);
}

void DNPCTroop::setLockMark(bool on) {
    if (m_troopSprite)
        m_troopSprite->setLockMark(on);
}

// Takes a share of maxHP, not of the HP left: 30 percent of 5000 is 1500. Defence and element
// bonus are not applied, and equal base and total give the label an element part of 0. The shake
// starts at once, while label and dot arrive 0.233331 s later.
void DNPCTroop::takePercentDamage(float percent, DTroop* user) {
    const int amount = saturateToInt(static_cast<double>(maxHP * percent) * 0.01);
    spawnDamageLabel(DDamage::create(amount, user, 0), amount, 0);
    loseHP(amount, 0);
    startHitSequence(0);
    showAttackEffect(0, user);
    if (user)
        flyDotFromAttacker(user, 0);
}

// Like takePercentDamage but with no attacker: no dot and no attack effect, and the label uses the
// enemy's own position and colour.
void DNPCTroop::takePoisonDamage(float percent) {
    const int amount = saturateToInt(static_cast<double>(maxHP * percent) * 0.01);
    startHitSequence(0);
    loseHP(amount, 0);
    Dragon* dragon = dragonOrNull();
    if (dragon && dragon->getEffectLayer()) {
        if (DNPCDamageLabel* label = DNPCDamageLabel::create(
                amount, 0, 0, getElementColor(element), positionInLayer(), this, dragon->getEffectLayer()))
            m_damageLabels->addObject(label);
    }
    if (skillList)
        skillList->flashSkillIcon(6);
    SoundManager::instance()->playEffect41();
}

void DNPCTroop::startSparkle() {
    if (m_troopSprite)
        m_troopSprite->sparkleEvery(0.5f);
}

void DNPCTroop::stopSparkle() {
    if (m_troopSprite)
        m_troopSprite->stopSparkle();
}

// Fades the parts out and removes the node after the same 0.9999 s, so the fades can finish. The
// drops are made right away on Dragon's layers and therefore outlive the enemy.
void DNPCTroop::die() {
    auto fadeOut = [](CCNode* node) {
        if (node)
            node->runAction(CCFadeOut::actionWithDuration(0.9999f));
    };
    fadeOut(m_troopSprite);
    fadeOut(m_hpBarBack);
    fadeOut(m_hpIcon);
    if (m_roundLabel)
        m_roundLabel->fadeOut(0.9999f);
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(0.9999f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCTroop::removeSelf))));
    dropCoins();
    dropCardBox();
    SoundManager::instance()->playEffect29();
}

void DNPCTroop::removeSelf() {
    removeFromParentAndCleanup(true);
}

// Pays only when the soldier's own HP is 0 or below. Without a mission the multiplier is 1; a
// reward of 50 with a multiplier of 1.5 gives 75.
int DNPCTroop::coinsToDrop() {
    if (!soldier || soldier->getCurHP() > 0)
        return 0;
    Dragon* dragon = dragonOrNull();
    MissionInfo* mission = dragon ? dragon->getMission() : nullptr;
    const float multiplier = mission ? mission->coinMul : 1.f;
    return saturateToInt(static_cast<float>(soldier->getRewardCoin()) * multiplier);
}

void DNPCTroop::dropCoins() {
    const int coins = coinsToDrop();
    if (coins < 1)
        return;
    Dragon* dragon = dragonOrNull();
    if (!dragon)
        return;
    // The coins are credited before any drawing, so a missing effect layer costs only the
    // animation.
    dragon->addCoins(coins);
    if (!dragon->getEffectLayer())
        return;
    DBonusCoin* shower = DBonusCoin::create();
    const CCPoint at = positionInLayer();
    shower->setPositionInPixels(CCPoint(at.x, at.y + getContentSizeInPixels().height * 0.5f - 200.f));
    dragon->getEffectLayer()->addChild(shower);
}

void DNPCTroop::dropCardBox() {
    if (!soldier)
        return;
    JSONNode egg = soldier->getEggCardInfo();
    // Only a non-empty object or array counts as a card to drop.
    if (!(egg.isObject() || egg.isArray()) || egg.empty())
        return;
    CardAttributes* card = createCardAttributeDictionary(egg);
    const int rarity = cardAttributeInt(card, "rarityNo");
    Dragon* dragon = dragonOrNull();
    DBonusCardBox* box = DBonusCardBox::create(rarity);
    // A box that cannot be made ends the drop here, so it is not registered with the row either.
    if (!box || !dragon)
        return;
    box->setPositionInPixels(dragon->enemyRowToRoot(getDropPoint()));
    if (dragon->getDropLayer())
        dragon->getDropLayer()->addChild(box);
    box->fallIn();
    SoundManager::instance()->playEffect30();
    // The row is told of the box so that it can deal with it when the wave ends.
    if (m_row)
        m_row->addDrop(box);
}
