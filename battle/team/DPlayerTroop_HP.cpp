/*
 * Shows the team's HP and carries out its heals, while the HP itself stays in the team manager and
 * is read through teamHP and teamMaxHP. The displays therefore have to be refreshed after the
 * manager's value has changed. For a hit the manager lowers the HP and then calls showDamage. For
 * a heal, fire takes the amount from attackValue, writes the new HP through setHP and then moves
 * the bar and the number. The parts made in decorate may be absent, and the code that uses them
 * checks for that.
 */
#include "battle/team/DPlayerTroop_HP.h"

#include <algorithm>
#include <cstdio>

#include "battle/Dragon.h"
#include "battle/combat/DCombatInfo.h"
#include "battle/combat/DTroopSkillList.h"
#include "battle/combat/ElementRules.h"
#include "battle/effects/CCSprite_Spark.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/team/ParticleAddHp.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCNotificationCenter.h"

namespace {
// Rest positions: jitter offsets from these rather than from the current place, so repeated shakes
// can't make the bar wander.
const CCPoint kBarSpritePos(331, 19);
const CCPoint kHPBarBackPos(0, -8);
constexpr const char* kBarFrame = "DPlayerHPProgress.png";
constexpr const char* kBarSheet = "DragonPics.plist";
} // namespace

DPlayerTroop_HP* DPlayerTroop_HP::create(DPlayerTroopManager* team) {
    DPlayerTroop_HP* bar = new DPlayerTroop_HP();
    bar->autorelease();
    // Set before initTroop because the steps overridden here, such as loadStats, read the team.
    bar->m_team = team;
    bar->initTroop();
    return bar;
}

void DPlayerTroop_HP::onEnter() {
    // A card's enter, without its touch registration: the bar is never tapped.
    DTroop::onEnter();
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    // Naming the base method still reaches this class's onUpdateRound, since a call through a
    // pointer to a virtual member picks the override.
    centre->addObserver(this, callfuncO_selector(DPlayerTroop::onUpdateRound), "UpdateRound", nullptr);
    centre->addObserver(this, callfuncO_selector(DTroop::toggleTouch), "PlayerControll", nullptr);
}

bool DPlayerTroop_HP::loadImage() {
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist(kBarFrame, kBarSheet)) {
        if (initWithSpriteFrame(frame))
            return true;
    }
    // A plain init leaves a usable node without a picture; the false result is passed on by
    // loadStats.
    init();
    return false;
}

bool DPlayerTroop_HP::loadStats() {
    const bool ok = loadImage();
    element = kElementRecover;
    // The team's recovery stands in for a card's attack, so it must be loaded before the bar is
    // created.
    baseAttack = attack = m_team ? m_team->baseRecover : 0.f;
    skill = 0;
    passiveSkill = 0;
    turnPeriod = 1.f;
    turnCounter = 0.f;
    isEnemy = 0;
    return ok;
}

void DPlayerTroop_HP::build() {
    DTroop::build();
    // The node's own picture is never seen; the visible bar is the child made in createBar.
    setOpacity(0);
    setAnchorPoint(CCPoint(0, 0));
}

float DPlayerTroop_HP::teamHP() const {
    return m_team ? m_team->hp : 0.f;
}

float DPlayerTroop_HP::teamMaxHP() const {
    return m_team ? m_team->maxHP : 0.f;
}

// 150 HP of 600 gives 25. The callers pass a cap just under 100, so a full team is drawn at the
// cap and not at exactly 100.
float DPlayerTroop_HP::percentOf(float hp, float maxHP, float cap) {
    // No maximum: an empty bar, not a division by zero.
    if (!(maxHP > 0.f))
        return 0.f;
    return std::clamp(hp * 100.f / maxHP, 0.f, cap);
}

void DPlayerTroop_HP::decorate() {
    DPlayerTroop::decorate();
    if (m_spark)
        m_spark->setIsVisible(false);
    if (m_attackLabel)
        m_attackLabel->setPrefix("+");
    createBar();
    createMaxLabel();
    // Has to follow createMaxLabel, whose position and width decide where the value ends.
    createValueLabel();
    createChangeLabel();
}

void DPlayerTroop_HP::createBar() {
    CCSpriteFrame* frame = getSpriteFrameWithPlist(kBarFrame, kBarSheet);
    if (!frame)
        return;
    m_barSprite = CCSprite::spriteWithSpriteFrame(frame);
    m_barSprite->setPositionInPixels(kBarSpritePos);
    // Transparent except during the tutorial highlight. The fill hangs on it as a child, so
    // shaking this sprite moves the fill too.
    m_barSprite->setOpacity(0);
    addChild(m_barSprite, 0);
    m_progress = CCProgressTimer::progressWithSpriteFrame(frame);
    if (m_progress) {
        m_progress->setType(kCCProgressTimerTypeHorizontalBarLR);
        m_progress->setAnchorPoint(CCPoint(0, 0));
        m_progress->setPositionInPixels(CCPoint(6, 1));
        m_progress->setPercentage(percentOf(teamHP(), teamMaxHP(), 99.9999f));
        m_barSprite->addChild(m_progress, 1);
    }
}

void DPlayerTroop_HP::createMaxLabel() {
    m_maxLabel = DValueLabel_Atlas::create();
    if (!m_maxLabel)
        return;
    char text[32];
    // Written as the value beside it is, so a full team at the int's end
    // shows the same figure twice.
    std::snprintf(text, sizeof text, "/%d", saturateToInt(teamMaxHP()));
    m_maxLabel->setString(text);
    m_maxLabel->setColor(ccc3(0, 255, 0));
    // Anchored at its right edge, so a longer figure grows to the left from x = 600.
    m_maxLabel->setAnchorPoint(CCPoint(1, 0));
    m_maxLabel->setScale(0.8f);
    m_maxLabel->setPositionInPixels(CCPoint(600, 2));
    addChild(m_maxLabel, 2);
}

void DPlayerTroop_HP::createValueLabel() {
    m_valueLabel = DValueLabel_Atlas::create();
    if (!m_valueLabel)
        return;
    m_valueLabel->setValue(saturateToInt(teamHP()));
    m_valueLabel->setColor(ccc3(0, 255, 0));
    m_valueLabel->setAnchorPoint(CCPoint(1, 0));
    m_valueLabel->setScale(0.8f);
    const float maxX = m_maxLabel ? m_maxLabel->getPositionInPixels().x : 600.f;
    const float maxWidth = m_maxLabel ? m_maxLabel->getContentSizeInPixels().width : 0.f;
    // The content size is unscaled, so it is multiplied by the label's 0.8 scale: a width of 100
    // puts the value's right edge at 600 - 80 = 520.
    m_valueLabel->setPositionInPixels(CCPoint(maxX - 0.8f * maxWidth, 2));
    addChild(m_valueLabel, 2);
}

void DPlayerTroop_HP::createChangeLabel() {
    m_changeLabel = DValueLabel_Atlas::create();
    if (!m_changeLabel)
        return;
    m_changeLabel->setColor(getElementColor(kElementRecover));
    m_changeLabel->setPrefix("-");
    Dragon* dragon = Dragon::sharedDragon();
    if (dragon && dragon->getEffectLayer()) {
        // The label's parent is the effect layer here and not the bar, so the panel position is
        // converted to root coordinates.
        m_changeLabel->setPositionInPixels(dragon->teamPanelToRoot(CCPoint(320, 20)));
        dragon->getEffectLayer()->addChild(m_changeLabel, 2147483646);
    } else {
        addChild(m_changeLabel, 3);
    }
}

void DPlayerTroop_HP::showAttackValue() {
    DPlayerTroop::showAttackValue();
    if (m_attackLabel && !Dragon::noInstance())
        m_attackLabel->setPositionInPixels(Dragon::sharedDragon()->teamPanelToRoot(CCPoint(320, 26)));
}

void DPlayerTroop_HP::popAttackValue() {
    showAttackValue();
    if (!m_attackLabel)
        return;
    // The zero-length action jumps to double size at once, and the second shrinks it back.
    CCAction* pop = CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(0, 2.f),
                                             CCScaleTo::actionWithDuration(0.46f, 1.f));
    pop->setTag(kTagAttackPop);
    m_attackLabel->runAction(pop);
}

void DPlayerTroop_HP::onUpdateRound(CCObject* object) {
    auto* info = dynamic_cast<DCombatInfo*>(object);
    // The turn counter moves only when the event carries combat info with at least one attack; a
    // null or different object leaves it alone.
    if (info && info->attackCount > 0)
        turnCounter += 1.f;
    // Only leaves a mark: showChange clears the sum at the next hit, so the last number can finish
    // floating away.
    m_resetChange = true;
}

// Heals by attackValue within 0 and the maximum. At 900 of 1000 HP, a value of 250 gives an actual
// gain of 100, and that goes back into attackValue before DPlayerTroop::fire runs.
void DPlayerTroop_HP::fire() {
    const float before = teamHP();
    const float after = std::clamp(before + static_cast<float>(attackValue), 0.f, std::max(teamMaxHP(), 0.f));
    const int actual = saturateToInt(after - before);
    attackValue = actual;
    // Comes before the label and bar updates, which read the team's HP again.
    if (m_team)
        m_team->setHP(saturateToInt(static_cast<double>(before) + actual));
    countToTeamHP();
    updateProgress();
    if (ParticleAddHp* particles = ParticleAddHp::create()) {
        particles->setPositionInPixels(CCPoint(330, 20));
        addChild(particles, 4);
    }
    DPlayerTroop::fire();
    SoundManager::instance()->playEffect36();
    DragonNovice::shared()->onTeamHealed();
}

// Borrows attackValue for one run of fire and then puts back both saved fields, so a skill's heal
// doesn't use up the heal gathered from hearts: with 80 pending, healBy(50) still leaves 80.
void DPlayerTroop_HP::healBy(int amount) {
    const int pending = attackValue;
    const int pendingTotal = baseTotal;
    attackValue = amount;
    fire();
    attackValue = pending;
    baseTotal = pendingTotal;
}

// Expects the team's HP to be lowered already. The value feeds only the floating number; the bar
// and the label go by the team's HP.
void DPlayerTroop_HP::showDamage(int value) {
    shake();
    updateProgress();
    showChange(value);
    countToTeamHP();
}

void DPlayerTroop_HP::countToTeamHP() {
    if (!m_valueLabel)
        return;
    // To the HP as it now stands rather than by each change: past what a
    // float holds whole the team's HP rounds, and changes counted alone
    // would drift from it, to below 0 at the team's fall.
    const long long change =
        static_cast<long long>(saturateToInt(teamHP())) - static_cast<long long>(m_valueLabel->getTarget());
    float duration = 0.6f;
    m_valueLabel->countBy(saturateToInt(change), &duration, nullptr, nullptr);
}

void DPlayerTroop_HP::updateProgress() {
    if (!m_progress)
        return;
    // Ends the previous movement so that two actions don't both drive the percentage; the new one
    // starts from wherever the bar stands.
    m_progress->stopAllActions();
    m_progress->runAction(
        CCProgressTo::actionWithDuration(0.6f, percentOf(teamHP(), teamMaxHP(), 99.99999f)));
}

void DPlayerTroop_HP::resetChangeLabel() {
    if (m_changeLabel)
        m_changeLabel->reset();
}

// Adds a hit to the floating number. Hits of 30 and 20 in one enemy phase read 50 if the second
// lands before the first has floated away.
void DPlayerTroop_HP::showChange(int value) {
    if (!m_changeLabel)
        return;
    if (m_resetChange) {
        m_changeLabel->reset();
        m_resetChange = false;
    }
    // Also cancels the earlier hit's pending resetChangeLabel, which would otherwise wipe the sum
    // in the middle of the new animation.
    m_changeLabel->stopAllActions();
    // The cancelled animation may have stopped partway, so scale and position start afresh.
    m_changeLabel->setScale(1.f);
    if (!Dragon::noInstance())
        m_changeLabel->setPositionInPixels(Dragon::sharedDragon()->teamPanelToRoot(CCPoint(320, 20)));
    float duration = 0.6f;
    m_changeLabel->countBy(value, &duration, nullptr, nullptr);
    // CCMoveBy works in points, so pixel distances are divided by the scale factor: 50 pixels at
    // factor 2 are 25 points.
    const float s = CC_CONTENT_SCALE_FACTOR();
    CCFiniteTimeAction* rise = CCSpawn::actions(
        CCMoveBy::actionWithDuration(1.0f, CCPoint(0, 50 / s)), CCFadeOut::actionWithDuration(0.5f),
        CCMoveBy::actionWithDuration(0.5f, CCPoint(0, 25 / s)), nullptr);
    // The label is cleared after 0.3 + 0.3 + 1.0 = 1.6 seconds, the rise lasting as long as its
    // longest part.
    m_changeLabel->runAction(CCSequence::actions(
        CCScaleTo::actionWithDuration(0.3f, 1.8f), CCScaleTo::actionWithDuration(0.3f, 1.0f), rise,
        CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop_HP::resetChangeLabel)), nullptr));
}

void DPlayerTroop_HP::shake() {
    if (!m_barSprite)
        return;
    // A new hit restarts the shake instead of running a second one beside it.
    m_barSprite->stopActionByTag(kTagShake);
    CCFiniteTimeAction* step = CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop_HP::jitter)),
        CCDelayTime::actionWithDuration(0.05f));
    // Eleven steps of 0.05 seconds shake for 0.55 seconds, and restoreShake then puts everything
    // back in place.
    CCAction* shaking = CCSequence::actionOneTwo(
        CCRepeat::actionWithAction(step, 11),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DPlayerTroop_HP::restoreShake)));
    shaking->setTag(kTagShake);
    m_barSprite->runAction(shaking);
}

void DPlayerTroop_HP::jitter() {
    GameRandomStream& looks = GameRandom::shared()->looks();
    const CCPoint offset(4.5f - static_cast<float>(looks.next() % 9),
                         4.5f - static_cast<float>(looks.next() % 9));
    const float tilt = (1.5f - static_cast<float>(looks.next() % 3)) * 0.5f;
    m_barSprite->setPositionInPixels(CCPoint(kBarSpritePos.x + offset.x, kBarSpritePos.y + offset.y));
    m_barSprite->setRotation(tilt);
    Dragon* dragon = Dragon::sharedDragon();
    if (!dragon)
        return;
    if (CCNode* back = dragon->getHPBarBack()) {
        back->setPositionInPixels(CCPoint(kHPBarBackPos.x + offset.x, kHPBarBackPos.y + offset.y));
        back->setRotation(tilt);
    }
    dragon->shake();
}

void DPlayerTroop_HP::restoreShake() {
    m_barSprite->setPositionInPixels(kBarSpritePos);
    m_barSprite->setRotation(0);
    Dragon* dragon = Dragon::sharedDragon();
    if (!dragon)
        return;
    if (CCNode* back = dragon->getHPBarBack()) {
        back->setPositionInPixels(kHPBarBackPos);
        back->setRotation(0);
    }
    dragon->resetShake();
}

// Flashes the otherwise transparent bar sprite with the fill hidden; switching off returns to the
// state createBar set up.
void DPlayerTroop_HP::setTutorialHighlight(bool on) {
    if (!m_barSprite)
        return;
    if (on) {
        m_barSprite->setOpacity(255);
        m_barSprite->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
            CCFadeTo::actionWithDuration(0.3f, 100), CCFadeTo::actionWithDuration(0.3f, 255))));
        if (m_progress)
            m_progress->setIsVisible(false);
    } else {
        // The endless fade must stop first, or it would overwrite the opacity set next.
        m_barSprite->stopAllActions();
        m_barSprite->setOpacity(0);
        if (m_progress)
            m_progress->setIsVisible(true);
    }
}
