#pragma once
// A list of sprite frames shown one after another, each for the same delay;
// CCAnimate plays it on a sprite.
//
// Ownership: the animation retains its frame array, which retains the frames.
// Factories return autoreleased animations. Main thread only.
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/support/CCMutableArray.h"

class CCAnimation : public CCObject {
public:
    CCAnimation() = default;
    ~CCAnimation() override;

    // No frames, delay 0.
    static CCAnimation* animation();
    // Its own new array holding the given frames in order (none for null).
    static CCAnimation* animationWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay);
    bool initWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay);

    // Appends (retained); null is ignored.
    void addFrame(CCSpriteFrame* frame);

    // Seconds each frame shows.
    float getDelay() const { return m_fDelay; }
    // Never null once initialised; owned by the animation.
    CCMutableArray<CCSpriteFrame*>* getFrames() const { return m_pobFrames; }

private:
    float m_fDelay = 0.f;
    CCMutableArray<CCSpriteFrame*>* m_pobFrames = nullptr;
};
