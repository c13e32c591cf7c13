#pragma once
// A full-window node that can take touches, accelerometer samples and keypad
// keys: the base of almost every screen. A new layer is the window's size and
// its position is its lower-left corner (the anchor does not move it).
//
// Input registrations follow the stage: a layer with touch (or keypad) input
// on registers when it enters and unregisters when it exits, and switching the
// input while it runs registers or unregisters at once. The touch and keypad
// dispatchers retain a registered layer, so unregistering in onExit is what
// lets a closed screen go.
//
// Touch defaults: registerWithTouchDispatcher makes the layer a standard
// (whole-set) delegate at priority 0; layers that want single touches
// override it. ccTouchBegan claims every touch it is offered.
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/touch/CCKeypadDelegate.h"
#include "engine/touch/CCTouchDelegate.h"

class CCLayer : public CCNode,
                public CCTouchDelegate,
                public CCAccelerometerDelegate,
                public CCKeypadDelegate {
public:
    CCLayer();

    // A new layer, autoreleased; null when init fails.
    static CCLayer* node();
    // Window size in points; input flags off.
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override { return true; }
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override {}
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override {}
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override {}
    void ccTouchesBegan(CCSet* touches, CCEvent* event) override {}
    void ccTouchesMoved(CCSet* touches, CCEvent* event) override {}
    void ccTouchesEnded(CCSet* touches, CCEvent* event) override {}
    void ccTouchesCancelled(CCSet* touches, CCEvent* event) override {}
    void didAccelerate(CCAcceleration* acceleration) override {}

    // How the layer joins the touch dispatcher when touch input is on.
    virtual void registerWithTouchDispatcher();

    virtual bool getIsTouchEnabled() { return m_bIsTouchEnabled; }
    virtual void setIsTouchEnabled(bool enabled);
    virtual bool getIsAccelerometerEnabled() { return m_bIsAccelerometerEnabled; }
    virtual void setIsAccelerometerEnabled(bool enabled);
    virtual bool getIsKeypadEnabled() { return m_bIsKeypadEnabled; }
    virtual void setIsKeypadEnabled(bool enabled);

protected:
    bool m_bIsTouchEnabled = false;
    bool m_bIsAccelerometerEnabled = false;
    bool m_bIsKeypadEnabled = false;
};
