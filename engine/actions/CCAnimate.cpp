/*
 * Plays an animation on a sprite by turning progress into a frame index and setting that frame
 * when it is not already displayed. A start saves the sprite's current picture if it is to be
 * restored, updates choose the frames, and stop puts the saved picture back. The frame list is
 * read from the animation on every update, so the action keeps no list or position of its own.
 */
#include "engine/actions/CCAnimate.h"

#include "engine/actions/CCAnimateTiming.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"

CCAnimate::~CCAnimate() {
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate* CCAnimate::actionWithAnimation(CCAnimation* animation) {
    CCAnimate* action = new CCAnimate();
    return ccActionAutoreleased(action, action->initWithAnimation(animation));
}

CCAnimate* CCAnimate::actionWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame) {
    CCAnimate* action = new CCAnimate();
    return ccActionAutoreleased(action, action->initWithDuration(duration, animation, restoreOriginalFrame));
}

bool CCAnimate::initWithAnimation(CCAnimation* animation) {
    if (!animation)
        return false;
    // The length comes from the frame count at this moment; frames added to the animation later
    // share the same duration instead of extending it.
    return initWithDuration(ccAnimateDuration(animation->getDelay(), animation->getFrames()->count()),
                            animation, true);
}

bool CCAnimate::initWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame) {
    if (!animation)
        return false;
    CCActionInterval::initWithDuration(duration);
    ccActionHold(m_pAnimation, animation);
    m_bRestoreOriginalFrame = restoreOriginalFrame;
    return true;
}

CCObject* CCAnimate::copyWithZone(CCZone* zone) {
    CCAnimate* copy = ccActionCopyInto<CCAnimate, CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_pAnimation, m_bRestoreOriginalFrame);
    return copy;
}

void CCAnimate::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    // The frame saved by an earlier run is dropped first, so a restart does not leak it, and a
    // start on a target that is not a sprite leaves no old picture for stop to restore.
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    CCSprite* sprite = dynamic_cast<CCSprite*>(target);
    if (m_bRestoreOriginalFrame && sprite) {
        m_pOrigFrame = sprite->displayedFrame();
        // The action needs its own reference, because the sprite moves on to other frames during
        // the run and the destructor or the next start releases this one.
        m_pOrigFrame->retain();
    }
}

void CCAnimate::update(float t) {
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    CCMutableArray<CCSpriteFrame*>* frames = m_pAnimation ? m_pAnimation->getFrames() : nullptr;
    // An empty list has to be caught here, since ccAnimateFrameIndex answers 0 for it and there is
    // no frame 0 to fetch.
    if (!sprite || !frames || frames->count() == 0)
        return;
    // With 4 frames, t = 0.5 shows index 2 and t = 1 shows index 3. No check for NaN is needed, as
    // the index function maps it to the first frame.
    CCSpriteFrame* frame = frames->getObjectAtIndex(ccAnimateFrameIndex(t, frames->count()));
    if (!sprite->isFrameDisplayed(frame))
        sprite->setDisplayFrame(frame);
}

void CCAnimate::stop() {
    // The picture is restored before the base stop, while m_pTarget still names the sprite. The
    // saved frame stays retained until the next start or the destructor.
    if (m_bRestoreOriginalFrame && m_pOrigFrame)
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget))
            sprite->setDisplayFrame(m_pOrigFrame);
    CCActionInterval::stop();
}

CCActionInterval* CCAnimate::reverse() {
    CCMutableArray<CCSpriteFrame*>* reversed = new CCMutableArray<CCSpriteFrame*>();
    CCMutableArray<CCSpriteFrame*>* frames = m_pAnimation->getFrames();
    // The walk goes from the last frame to the first and ends early at a null entry.
    for (auto it = frames->rbegin(); it != frames->rend() && *it; ++it) {
        CCSpriteFrame* copy = static_cast<CCSpriteFrame*>((*it)->copy());
        reversed->addObject(copy);
        // The array holds its own reference to the copy, so the one from copy() is given up here.
        copy->release();
    }
    CCAnimation* animation = CCAnimation::animationWithFrames(reversed, m_pAnimation->getDelay());
    reversed->release();
    return actionWithDuration(m_fDuration, animation, m_bRestoreOriginalFrame);
}
