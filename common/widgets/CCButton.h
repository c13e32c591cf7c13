#pragma once
// A node button that takes touches ahead of almost everything else (priority
// -2147483647, swallowing what it claims) and calls its owner when the finger
// lifts within 20 points of where it went down, inside the button or not.
//
// The owner sets target and selector (target not retained) and then enables
// touches. An invisible, stopped or disabled button claims nothing. Main
// thread only.
#include "engine/nodes/CCNode.h"
#include "engine/support/ccTypes.h"
#include "engine/touch/CCTouchDelegate.h"

class CCButton : public CCNode, public CCTouchDelegate {
public:
    static constexpr int kTouchPriority = -2147483647;
    // A finger that lifts this far (points) or farther from where it went down
    // is no tap.
    static constexpr float kTapDistance = 20.f;

    // An autoreleased empty button, touches off.
    static CCButton* create();

    // Replaces the children by sprite (the button takes its size) with the
    // title on it: bold, white-on-shadow style, in colour, fontSize design units.
    void setSpriteAndTitle(CCNode* sprite, const char* title, const ccColor3B& color, int fontSize);

    virtual bool getIsTouchEnabled() { return m_touchEnabled; }
    // While running, registers (on) or unregisters (off) at once.
    virtual void setIsTouchEnabled(bool on);
    // Whether the touch falls on the running, visible button.
    virtual bool containsTouch(CCTouch* touch);
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override {}
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override {}
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    CCObject* target = nullptr;
    SEL_MenuHandler selector = nullptr;

private:
    bool m_touchEnabled = false;
    CCPoint m_touchStart;
};
