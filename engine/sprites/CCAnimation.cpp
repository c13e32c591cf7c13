/*
 * Builds and fills the frame array of an animation. Initialising copies the given list into a
 * fresh array, so later changes to the caller's array leave the animation alone.
 */
#include "engine/sprites/CCAnimation.h"

CCAnimation::~CCAnimation() {
    CC_SAFE_RELEASE(m_pobFrames);
}

CCAnimation* CCAnimation::animation() {
    return animationWithFrames(nullptr, 0.f);
}

CCAnimation* CCAnimation::animationWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay) {
    CCAnimation* animation = new CCAnimation();
    animation->initWithFrames(frames, delay);
    animation->autorelease();
    return animation;
}

bool CCAnimation::initWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay) {
    CCMutableArray<CCSpriteFrame*>* own = new CCMutableArray<CCSpriteFrame*>();
    own->addObjectsFromArray(frames);
    CC_SAFE_RELEASE(m_pobFrames);
    m_pobFrames = own;
    m_fDelay = delay;
    return true;
}

// Creates the array on first use, for an animation constructed without initWithFrames.
void CCAnimation::addFrame(CCSpriteFrame* frame) {
    if (!m_pobFrames)
        m_pobFrames = new CCMutableArray<CCSpriteFrame*>();
    m_pobFrames->addObject(frame);
}
