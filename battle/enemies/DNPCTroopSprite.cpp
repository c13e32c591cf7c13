/*
 * Draws the enemy with the enemy's own texture and turns touches on it into onTapped calls. The
 * sparkle uses the same texture and the same bottom left anchor, so it covers the picture exactly.
 * Shaking moves only this child around (0, 0), so the enemy's own position, used for layout and
 * effects, is not disturbed.
 */
#include "battle/enemies/DNPCTroopSprite.h"

#include "battle/effects/CCSprite_Spark.h"
#include "battle/enemies/DNPCLockOn.h"
#include "battle/enemies/DNPCTroop.h"
#include "common/GameRandom.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/touch/CCTouchDispatcher.h"

DNPCTroopSprite* DNPCTroopSprite::createForTroop(DNPCTroop* troop, bool touchable) {
    return makeAutoreleased<DNPCTroopSprite>([&](DNPCTroopSprite* sprite) {
        if (!troop)
            return false;
        // An enemy without a texture still gets a sprite, just an empty one; only a failed init or
        // a null troop gives null.
        const bool pictured =
            troop->getTexture() ? sprite->initWithTexture(troop->getTexture()) : sprite->init();
        if (!pictured)
            return false;
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->m_owner = troop;
        sprite->m_touchable = touchable;
        sprite->m_sparkle = CCSprite_Spark::createWithTexture(troop->getTexture());
        if (sprite->m_sparkle) {
            sprite->m_sparkle->setAnchorPoint(CCPoint(0, 0));
            sprite->m_sparkle->pulseTime = 0.25f;
            sprite->addChild(sprite->m_sparkle, 2, kTagSparkle);
        }
        return true;
    });
}

void DNPCTroopSprite::onEnter() {
    CCSprite_BaseTouch::onEnter();
    if (m_touchable)
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true);
}

bool DNPCTroopSprite::isTouchForMe(CCTouch* touch) {
    return m_owner && m_owner->touchEnabled && CCSprite_BaseTouch::isTouchForMe(touch);
}

void DNPCTroopSprite::onClick() {
    if (m_owner)
        m_owner->onTapped();
}

void DNPCTroopSprite::startShake() {
    // Ends an earlier shake, so that one at most runs and stopShake, which removes one action by
    // tag, really stops it.
    stopActionByTag(kTagShake);
    CCAction* shake = CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCTroopSprite::jitter)),
        CCDelayTime::actionWithDuration(0.03f)));
    shake->setTag(kTagShake);
    runAction(shake);
}

void DNPCTroopSprite::jitter() {
    GameRandomStream& looks = GameRandom::shared()->looks();
    const float r1 = static_cast<float>(looks.below(8));
    const float r2 = static_cast<float>(looks.below(8));
    // Set from the origin each time rather than added to the last offset, so the picture cannot
    // wander off: r1 = 7 and r2 = 0 give (-3, 4).
    setPositionInPixels(CCPoint(4 - r1, 4 - r2));
}

void DNPCTroopSprite::stopShake() {
    stopActionByTag(kTagShake);
    setPositionInPixels(CCPoint(0, 0));
}

// The mark hangs on the enemy, not on this picture, so it does not shake along. Removal by tag
// takes one child, so each call with true needs one with false before the next.
void DNPCTroopSprite::setLockMark(bool on) {
    if (!m_owner)
        return;
    if (on) {
        if (DNPCLockOn* mark = DNPCLockOn::createFor(this))
            m_owner->addChild(mark, DNPCTroop::kTagLockMark, DNPCTroop::kTagLockMark);
    } else {
        m_owner->removeChildByTag(DNPCTroop::kTagLockMark, true);
    }
}

void DNPCTroopSprite::sparkleEvery(float seconds) {
    if (!m_sparkle)
        return;
    m_sparkle->pulseTime = 0.25f;
    m_sparkle->peak = 255.f;
    // The pulse's own time comes off the interval: 2 s leaves a pause of 1.75 s, and 0.25 s or
    // less leaves none.
    m_sparkle->pause = seconds > 0.25f ? seconds - 0.25f : 0.f;
    m_sparkle->pulseForever();
}

void DNPCTroopSprite::stopSparkle() {
    if (!m_sparkle)
        return;
    m_sparkle->stopAllActions();
    // Stopping in the middle of a pulse would leave the sparkle lit.
    m_sparkle->setOpacity(0);
}
