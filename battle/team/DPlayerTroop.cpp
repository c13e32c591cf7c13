/*
 * Plays one card of the team through a battle: it gathers attack during a move, strikes, and
 * charges and uses its active skill. Group values build up both baseTotal and attackValue, bonuses
 * raise attackValue alone, and fire sets both back to 0 for the next move. Each "UpdateRound" with
 * an attack raises turnCounter until it reaches turnPeriod; a tap then starts the skill, either at
 * once or after a confirmation. The skill itself takes effect after a short delay, and afterSkill
 * then either returns control or moves the battle on.
 */
#include "battle/team/DPlayerTroop.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/Dragon.h"
#include "battle/combat/DCombatInfo.h"
#include "battle/combat/DCombatManager.h"
#include "battle/combat/DDamage.h"
#include "battle/combat/DSkillHooks.h"
#include "battle/combat/ElementRules.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/effects/CCSprite_Spark.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/team/DPlayerTroop_Border.h"
#include "battle/team/ParticleSkillActive.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/CardAttributes.h"
#include "common/SettingsSettings.h"
#include "common/SoundManager.h"
#include "common/cards/RarityStars.h"
#include "common/popups/DAlert.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCString.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "game/missions/SoldierInfo.h"
#include "net/resources/LocalizedStrings.h"

namespace {
constexpr float kReadyRise = 11.f;
float scaled(float designPixels) {
    // With a scale factor of 2, 72 design pixels become 36 points.
    return designPixels / CC_CONTENT_SCALE_FACTOR();
}
} // namespace

DPlayerTroop* DPlayerTroop::create(SoldierInfo* soldier, DPlayerTroopManager* team) {
    DPlayerTroop* troop = new DPlayerTroop();
    troop->autorelease();
    troop->soldier = soldier;
    troop->m_team = team;
    troop->initTroop();
    return troop;
}

DPlayerTroop::~DPlayerTroop() {
    m_team = nullptr;
    // The label is no child of the card, so it does not leave the screen with it; the release
    // matches the retain in decorate.
    if (m_attackLabel) {
        m_attackLabel->removeFromParentAndCleanup(true);
        m_attackLabel->release();
    }
}

void DPlayerTroop::onEnter() {
    DTroop::onEnter();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -1, true);
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    centre->addObserver(this, callfuncO_selector(DPlayerTroop::onUpdateRound), "UpdateRound", nullptr);
    centre->addObserver(this, callfuncO_selector(DTroop::toggleTouch), "PlayerControll", nullptr);
}

// Without this, a card off the stage would go on charging with each "UpdateRound".
void DPlayerTroop::onExit() {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    centre->removeObserver(this, "UpdateRound");
    centre->removeObserver(this, "PlayerControll");
    DTroop::onExit();
}

bool DPlayerTroop::loadStats() {
    const bool ok = DTroop::loadStats();
    initSkillCharge();
    isEnemy = 0;
    return ok;
}

void DPlayerTroop::build() {
    DTroop::build();
    // These factors suit colours already multiplied by their alpha.
    setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    scaleBySize();
}

void DPlayerTroop::scaleBySize() {
    cardSize = 0;
    DTroop::scaleBySize();
}

bool DPlayerTroop::initTroop() {
    const bool ok = DTroop::initTroop();
    // The spark needs the card's texture and the label needs its element, so decorating waits for
    // the base set-up.
    decorate();
    if (Dragon* dragon = Dragon::sharedDragon())
        dragon->removeAbsentElement(element);
    return ok;
}

void DPlayerTroop::resumeSkills() {
    DTroop::resumeSkills();
    // onUpdateRound reacts only to the step into readiness, so a card resumed with a full charge
    // must be switched on here.
    if (isSkillReady())
        setSkillReady(true);
}

void DPlayerTroop::decorate() {
    createSpark();
    // The attack label lives on the effect layer, above every card.
    m_attackLabel = DValueLabel_Atlas::create();
    if (m_attackLabel) {
        m_attackLabel->setColor(getElementColor(element));
        // showAttackValue and the destructor use the label even when there is no effect layer to
        // hold it, so the card keeps its own reference.
        m_attackLabel->retain();
        CCNode* effects = Dragon::sharedDragon() ? Dragon::sharedDragon()->getEffectLayer() : nullptr;
        if (effects)
            effects->addChild(m_attackLabel, 2147483646);
    }
    createReadyBorder();
    addRarityStars();
}

void DPlayerTroop::createSpark() {
    m_spark = CCSprite_Spark::createWithTexture(getTexture());
    if (!m_spark)
        return;
    m_spark->setAnchorPoint(CCPoint(0, 0));
    m_spark->pulseTime = 0.35f;
    addChild(m_spark, 1);
}

void DPlayerTroop::createReadyBorder() {
    m_readyFrame = DPlayerTroop_Border::createFor(this);
    if (!m_readyFrame)
        return;
    const CCSize& size = getContentSize();
    m_readyFrame->setPosition(CCPoint(size.width * 0.5f, size.height * 0.5f));
    addChild(m_readyFrame, 2);
}

void DPlayerTroop::addRarityStars() {
    // A damaged record's rarity must not ask for thousands of stars.
    CCNode* stars = createRarityStars(std::clamp(rarityNo, 0, kMostRarity), 0);
    if (!stars)
        return;
    // With the anchor at the right, x = 120 is the right end of the row and more stars extend it
    // to the left.
    stars->setPositionInPixels(CCPoint(120, 10));
    stars->setAnchorPoint(CCPoint(1, 0));
    stars->setScale(0.4f);
    addChild(stars, 3);
}

void DPlayerTroop::addGroupAttack(int groupSize, float delay) {
    // The flag is set at once, while the value waits for the delay. A later small group does not
    // clear it; fire does.
    if (!m_attackAll)
        m_attackAll = groupSize > 4;
    // The callback carries one object, so the size travels as a string and is parsed again in
    // onGroupAttackText.
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(delay),
        CCCallFuncO::actionWithTarget(this, callfuncO_selector(DPlayerTroop::onGroupAttackText),
                                      CCString::stringWithString(std::to_string(groupSize)))));
}

void DPlayerTroop::onGroupAttackText(CCObject* text) {
    onGroupAttack(std::atoi(static_cast<CCString*>(text)->getCString()));
}

void DPlayerTroop::onGroupAttack(int n) {
    // With an attack of 200, a group of 3 adds 200, 4 add 250 and 5 add 300.
    const int value = saturateToInt(static_cast<double>(attack) * (1 + 0.25 * (n - 3)));
    addAttack(value);
    baseTotal = saturatingAdd(baseTotal, value);
}

void DPlayerTroop::addComboBonus() {
    SoundManager::instance()->playEffect43();
    // baseTotal holds groups without bonuses, so repeated combo bonuses do not compound: with 400
    // each adds 100.
    addAttack(static_cast<int>(baseTotal * 0.25));
}

void DPlayerTroop::addClassElementBonus() {
    SoundManager::instance()->playEffect23();
    // Based on the running value, so the order of bonuses counts: 400 plus a combo bonus of 100
    // gives 75 here, but 400 alone gives 60.
    addAttack(static_cast<int>(attackValue * 0.15));
    shakeForBonus();
}

void DPlayerTroop::shakeForBonus() {
    CCActionInterval* up = CCMoveBy::actionWithDuration(0.2f, CCPoint(0, scaled(kReadyRise)));
    runAction(
        CCSequence::actionOneTwo(up, CCMoveBy::actionWithDuration(0.2f, CCPoint(0, -scaled(kReadyRise)))));
    if (m_spark)
        m_spark->pulse();
}

void DPlayerTroop::addAttack(int amount) {
    // A bonus can truncate to 0, as a quarter of 3 does; the label then stays as it is.
    if (amount == 0)
        return;
    showAttackValue();
    attackValue = saturatingAdd(attackValue, amount);
    popAttackValue();
    if (m_attackLabel) {
        // As long as the pop, whose two halves take 0.23 each.
        float duration = 0.46f;
        m_attackLabel->countBy(amount, &duration, nullptr, nullptr);
    }
}

void DPlayerTroop::showAttackValue() {
    if (!m_attackLabel)
        return;
    m_attackLabel->stopActionByTag(kTagAttackPop);
    m_attackLabel->stopCount();
    // The label sits on another layer, so the card's centre is converted each time to follow the
    // card's current place.
    CCPoint centre =
        Dragon::sharedDragon() ? Dragon::sharedDragon()->teamNodeCentreToRoot(this) : CCPoint(0, 0);
    m_attackLabel->setPositionInPixels(CCPoint(centre.x, centre.y + 5.f));
    m_attackLabel->showValue(attackValue);
}

void DPlayerTroop::popAttackValue() {
    showAttackValue();
    if (!m_attackLabel)
        return;
    CCActionInterval* up =
        CCEaseOut::actionWithAction(CCMoveBy::actionWithDuration(0.23f, CCPoint(0, scaled(72))), 2);
    CCActionInterval* down =
        CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(0.23f, CCPoint(0, -scaled(72))), 2);
    CCFiniteTimeAction* jump = CCSequence::actionOneTwo(up, down);
    // The zero-length step enlarges the label at once; it then shrinks to normal size over the
    // same 0.46 seconds as the jump.
    CCFiniteTimeAction* pop = CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(0, 2.f),
                                                       CCScaleTo::actionWithDuration(0.46f, 1.f));
    CCAction* both = CCSpawn::actionOneTwo(jump, pop);
    // The tag lets showAttackValue stop this pop before the next one starts.
    both->setTag(kTagAttackPop);
    m_attackLabel->runAction(both);
}

void DPlayerTroop::fireAfter(float delay) {
    runAction(
        CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(delay),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop::fire))));
}

void DPlayerTroop::fire() {
    if (m_spark)
        m_spark->pulse();
    if (m_attackLabel) {
        m_attackLabel->reset();
        m_attackLabel->setOpacity(255);
    }
    // hasAttack is false from here on, so code that needs the attack or the all-enemies flag must
    // read them before fire.
    attackValue = 0;
    baseTotal = 0;
    m_attackAll = false;
    SoundManager* sound = SoundManager::instance();
    switch (element) {
    case kElementWater:
        sound->playEffect25();
        break;
    case kElementFire:
        sound->playEffect24();
        break;
    case kElementThunder:
        sound->playEffect26();
        break;
    case kElementLight:
        sound->playEffect27();
        break;
    case kElementDark:
        sound->playEffect28();
        break;
    default:
        break;
    }
}

void DPlayerTroop::onUpdateRound(CCObject* object) {
    // A null or foreign payload is ignored, and a turn without an attack neither charges the skill
    // nor calls onRoundPassed.
    auto* info = dynamic_cast<DCombatInfo*>(object);
    if (!info || info->attackCount < 1)
        return;
    onRoundPassed();
    // With a period of 5, the step from 4 to 5 switches the card on; from 5 to 6 it was ready
    // before, so nothing repeats.
    const bool wasReady = isSkillReady();
    turnCounter += 1.f;
    if (!wasReady && isSkillReady())
        setSkillReady(true);
}

bool DPlayerTroop::isSkillReady() const {
    return skill > 0 && turnPeriod <= turnCounter;
}

void DPlayerTroop::setSkillReady(bool on) {
    if (on == m_ready && on)
        return;
    // Switching off a card that was not on still stops the pulse but must not lower the card.
    const bool moved = m_ready != on;
    m_ready = on;
    if (on) {
        if (m_readyFrame)
            m_readyFrame->startPulse();
        SoundManager::instance()->playEffect32();
    } else if (m_readyFrame) {
        m_readyFrame->stopPulse();
    }
    if (moved) {
        CCAction* move =
            CCMoveBy::actionWithDuration(0.2f, CCPoint(0, on ? scaled(kReadyRise) : -scaled(kReadyRise)));
        runAction(move);
    }
}

bool DPlayerTroop::showsInfoOnPress() {
    // A card whose skill can be used keeps the press for the tap that starts it.
    if (isSkillReady() && DSkillHooks::current()->canUseActiveSkill(this))
        return false;
    return touchEnabled;
}

bool DPlayerTroop::isTouchForMe(CCTouch* touch) {
    return getIsVisible() && DTroop::isTouchForMe(touch);
}

void DPlayerTroop::onPressed() {
    if (showsInfoOnPress())
        showInfo();
}

void DPlayerTroop::onReleased() {
    if (showsInfoOnPress() && !Dragon::noInstance())
        Dragon::sharedDragon()->hideTroopInfo();
}

void DPlayerTroop::showInfo() {
    SoundManager::instance()->playEffect19();
    if (Dragon* dragon = Dragon::sharedDragon())
        dragon->showTroopInfo(this);
}

bool DPlayerTroop::canActivateSkill() {
    return isSkillReady() && touchEnabled && DSkillHooks::current()->canUseActiveSkill(this);
}

void DPlayerTroop::onClick() {
    if (!canActivateSkill())
        return;
    if (SettingsSettings::isSkillConfirmOn()) {
        char period[32];
        // %g writes a whole period without decimals, so 5.0 appears as "5".
        std::snprintf(period, sizeof period, "%g", turnPeriod);
        const std::string message = getLocalizedString(attributeText("skillDesc").c_str()) +
                                    getLocalizedString("\n下次触发所需回合数: ") + period +
                                    getLocalizedString("\n确定马上发动此技能吗？");
        DAlert::show(getLocalizedString(attributeText("skillName").c_str()).c_str(), message.c_str(),
                     CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop::confirmSkill)),
                     nullptr, DragonNovice::shared()->skillConfirmHasCancel(), 1);
        DragonNovice::shared()->onSkillConfirmShown();
        return;
    }
    SoundManager::instance()->playEffect46();
    activateSkill();
}

void DPlayerTroop::confirmSkill() {
    onSkillConfirmed();
}

void DPlayerTroop::onSkillConfirmed(CCObject*) {
    SoundManager::instance()->playEffect46();
    activateSkill();
}

void DPlayerTroop::activateSkill() {
    ParticleSkillActive* particles = ParticleSkillActive::create();
    Dragon* dragon = Dragon::sharedDragon();
    if (particles && dragon && dragon->getEffectLayer()) {
        const CCPoint centre = dragon->teamNodeCentreToRoot(this);
        particles->setPositionInPixels(CCPoint(centre.x, centre.y + 2.f));
        dragon->getEffectLayer()->addChild(particles);
    }
    if (m_spark)
        m_spark->pulse();
    // Calls toggleTouch on the listening cards; afterSkill posts it a second time when enemies
    // still live, which makes the pair.
    CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
    CCFiniteTimeAction* done =
        CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop::onSkillEffectDone));
    CCFiniteTimeAction* cleanup =
        particles ? static_cast<CCFiniteTimeAction*>(CCCallFuncO::actionWithTarget(
                        this, callfuncO_selector(DPlayerTroop::onSkillParticlesDoneObject), particles))
                  : nullptr;
    // The list ends at the first null, so without particles the sequence is just the delay and
    // onSkillEffectDone.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.4f), done, cleanup, nullptr));
}

void DPlayerTroop::onSkillParticlesDoneObject(CCObject* particles) {
    if (auto* node = dynamic_cast<CCNode*>(particles))
        node->removeFromParentAndCleanup(true);
}

void DPlayerTroop::onSkillEffectDone() {
    // The charge goes back to 0 here and on the soldier before useActiveSkill, so the skill's code
    // finds turnCounter already at 0.
    turnCounter = 0.f;
    if (soldier)
        soldier->setTotalRound(0);
    setSkillReady(false);
    DSkillHooks::current()->useActiveSkill(this);
    afterSkill();
}

void DPlayerTroop::afterSkill() {
    Dragon* dragon = Dragon::sharedDragon();
    if (dragon && dragon->roundHasLivingEnemy()) {
        CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
        return;
    }
    // With no living enemy, control is not returned: the battle moves on, unless the tutorial
    // holds it back.
    if (!DragonNovice::shared()->isSkillFollowUpAllowed())
        return;
    if (dragon)
        dragon->nextRoundAfterSkill();
    CCNotificationCenter::sharedNotificationCenter()->postNotification("FightState");
}

void DPlayerTroop::skillAttack(int damage, bool all) {
    Dragon* dragon = Dragon::sharedDragon();
    DNPCTroopManager* row = dragon ? dragon->getEnemyRow() : nullptr;
    if (row) {
        if (all) {
            CCArray* enemies = row->getEnemies();
            for (unsigned i = 0; enemies && i < enemies->count(); ++i)
                static_cast<DNPCTroop*>(enemies->objectAtIndex(i))->takeHit(DDamage::create(damage, this, 0));
        } else {
            // This damage only serves the choice; the first target is then hit with a new one, and
            // an empty choice hits nobody.
            CCArray* targets =
                DCombatManager::sharedManager()->chooseTargets(DDamage::create(damage, this, 0));
            if (targets && targets->count() > 0)
                static_cast<DNPCTroop*>(targets->objectAtIndex(0))->takeHit(DDamage::create(damage, this, 0));
        }
    }
    DragonNovice::shared()->onSkillApplied();
}

void DPlayerTroop::startSparkleSweep() {
    if (!m_spark)
        return;
    m_spark->pulseTime = 0.3f;
    const int others = m_team && m_team->getTroops() ? static_cast<int>(m_team->getTroops()->count()) - 1 : 0;
    // Each cycle leaves 0.3 seconds for every card: a team of 5 gives 4 * 0.3 + 0.3 = 1.5.
    CCAction* sweep = CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop::sparkleSweepStep)),
        CCDelayTime::actionWithDuration(static_cast<float>(others) * 0.3f + 0.3f)));
    sweep->setTag(kTagSparkleSweep);
    runAction(sweep);
}

void DPlayerTroop::sparkleSweepStep() {
    if (m_spark)
        m_spark->pulse();
}

void DPlayerTroop::stopSparkleSweep() {
    // Ends every action on the card, a waiting fireAfter or group attack included, not just the
    // sweep.
    stopAllActions();
    if (m_spark) {
        m_spark->stopPulse();
        m_spark->pulseTime = 0.35f;
    }
}
