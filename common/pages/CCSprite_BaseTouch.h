#pragma once
// CCSprite_BaseTouch: a sprite that turns a single touch into press, release
// and click hooks. A click is a touch that lifts less than 20 units (node
// space) from where it went down; the hooks are empty here and the base of the
// page items, the alert boxes and the battle's troops fill them in.
//
// It does not register with the touch dispatcher itself: a subclass does so in
// its enter step, at the priority it needs. Leaving the stage always removes
// the registration (harmless when there was none), so a removed sprite never
// hears another touch. Main thread only.
#include "common/pages/TMSprite.h"
#include "engine/touch/CCTouchDelegate.h"

// A tap lifts closer than this to where it went down (node space units).
inline constexpr float kTapSlop = 20.f;

class CCSprite_BaseTouch : public TMSprite, public CCTouchDelegate {
public:
    // An empty sprite, autoreleased.
    static CCSprite_BaseTouch* create();

    virtual bool initWithFile(const char* path) { return CCSprite::initWithFile(path); }
    virtual bool initWithSpriteFrame(CCSpriteFrame* frame) { return CCSprite::initWithSpriteFrame(frame); }

    // Claims the touch when isTouchForMe; remembers where it went down and
    // presses.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    // Releases; clicks when the finger lifted within the tap limit.
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // Releases, never clicks.
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // Whether a touch going down belongs to this sprite: containsTouch here.
    virtual bool isTouchForMe(CCTouch* touch);
    virtual void onPressed() {}
    virtual void onClick() {}
    virtual void onTouchMoved(CCTouch* touch) {}
    virtual void onReleased() {}
    // The touch lies inside the box from the node's origin with its content size.
    virtual bool containsTouch(CCTouch* touch);

    void onEnter() override;
    void onExit() override;

    const CCPoint& getTouchStart() const { return m_touchStart; }
    int getPressed() const { return m_pressed; }

protected:
    CCPoint m_touchStart;
    // Free for subclasses; cleared after every touch.
    int m_pressed = 0;
};
