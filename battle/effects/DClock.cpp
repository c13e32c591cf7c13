/*
 * Assembles a clock from a face and two hands, and starts a separate band beside it on the same
 * parent. create attaches everything invisibly, and start must follow to fade the parts in, turn
 * the hands and begin the countdown. When the delay ends, onTimeUp fades the parts out and the
 * clock removes itself, while the band runs on its own timing.
 */
#include "battle/effects/DClock.h"

#include "battle/effects/CCLayer_BulletTime.h"

#include <initializer_list>
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/sprites/CCSprite.h"

namespace {
constexpr int kTopZ = 2147483646;

CCSprite* clockSprite(const char* frame) {
    // A missing frame yields null, and the clock then works without that part.
    CCSpriteFrame* f = getSpriteFrameWithPlist(frame, "DragonPics.plist");
    if (!f)
        return nullptr;
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(f);
    sprite->setOpacity(0);
    return sprite;
}
} // namespace

DClock* DClock::create(float seconds, CCNode* parent) {
    if (!parent)
        return nullptr;
    DClock* clock = new DClock();
    clock->autorelease();
    // Must be set before build, which hands it to the band.
    clock->m_seconds = seconds;
    clock->build(parent);
    return clock;
}

void DClock::build(CCNode* parent) {
    setPositionInPixels(CCPoint(320, 744));
    parent->addChild(this, kTopZ);
    m_face = clockSprite("buff_clockbig.png");
    if (m_face)
        addChild(m_face);
    for (CCSprite** hand : {&m_fastHand, &m_slowHand}) {
        *hand = clockSprite("buff_clockbigarrow.png");
        if (!*hand)
            continue;
        const CCSize& size = (*hand)->getContentSizeInPixels();
        // Puts the pivot 13 pixels from the left and 12 from the bottom of the arrow. Anchors are
        // fractions of the size, so an empty picture is skipped to avoid dividing by zero.
        if (size.width > 0 && size.height > 0)
            (*hand)->setAnchorPoint(CCPoint(13.f / size.width, 12.f / size.height));
        (*hand)->setPositionInPixels(CCPoint(1, -1));
        addChild(*hand);
    }
    if (m_slowHand)
        m_slowHand->setScale(0.7f);
    addBulletTimeLayer(parent);
}

void DClock::addBulletTimeLayer(CCNode* parent) {
    m_band = CCLayer_BulletTime::create(m_seconds, CCSize(640, 500));
    if (!m_band)
        return;
    m_band->setPositionInPixels(CCPoint(0, 559));
    // The band is a child of the parent, so removing the clock does not remove it. Once started,
    // it outlasts the clock: for 5 seconds the clock goes at about 5.3 and the band at about 5.6.
    parent->addChild(m_band, kTopZ);
}

// The clock is a plain node without an opacity of its own, so each part fades by itself.
void DClock::fadeAll(uint8_t opacity) {
    for (CCSprite* part : {m_face, m_fastHand, m_slowHand})
        if (part)
            part->runAction(CCFadeTo::actionWithDuration(0.3f, opacity));
}

void DClock::start() {
    fadeAll(255);
    // For 5 seconds this is 1800 degrees, five full turns, against one for the slow hand.
    if (m_fastHand)
        m_fastHand->runAction(CCRotateBy::actionWithDuration(m_seconds, m_seconds * 360.f));
    if (m_slowHand)
        m_slowHand->runAction(CCRotateBy::actionWithDuration(m_seconds, 360.f));
    runAction(
        CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(m_seconds),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(DClock::onTimeUp))));
    if (m_band)
        m_band->start();
}

void DClock::onTimeUp() {
    fadeAll(0);
    runAction(
        CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(0.3f),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(DClock::removeSelf))));
}

void DClock::removeSelf() {
    removeFromParentAndCleanup(true);
}
