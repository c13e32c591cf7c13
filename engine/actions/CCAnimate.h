#pragma once
// The frame animation: plays a CCAnimation's frames on a sprite over the
// action's duration, each frame for an equal share of it, and by default puts
// the sprite's earlier picture back when it stops.
//
// Ownership: the action retains its animation and, while it runs with the
// restore flag, the frame it restores. Targets that are not sprites, and
// animations without frames, are left alone (the action still takes its time).
#include "engine/actions/CCAction.h"

class CCAnimation;
class CCSpriteFrame;

class CCAnimate : public CCActionInterval {
public:
    CCAnimate() = default;
    ~CCAnimate() override;

    // Runs for the animation's delay x its number of frames and restores the
    // earlier picture. Null for a null animation.
    static CCAnimate* actionWithAnimation(CCAnimation* animation);
    static CCAnimate* actionWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithAnimation(CCAnimation* animation);
    bool initWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;
    void stop() override;
    // The frames in reverse order, same duration and restore flag.
    CCActionInterval* reverse() override;

    CCAnimation* getAnimation() const { return m_pAnimation; }

private:
    CCAnimation* m_pAnimation = nullptr;
    CCSpriteFrame* m_pOrigFrame = nullptr;
    bool m_bRestoreOriginalFrame = false;
};
