#pragma once
// SwallowTouchesLayer: an invisible node that claims touches at a chosen
// priority and reports taps. With a content size it claims only touches inside
// its box (the tab bar); with size zero it claims every touch that no handler
// of a lower priority value took, which makes it the blocker under popups and
// while the menus are left.
//
// A tap is a touch that lifts at most 20 units from where it went down (20
// itself counts). Set the priority after create() and before the layer enters
// the stage; it registers (swallowing) when it enters and unregisters when it
// exits. Main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/touch/CCTouchDelegate.h"

class SwallowTouchesLayer : public CCNode, public CCTouchDelegate {
public:
    // Priority 0, size zero, autoreleased.
    static SwallowTouchesLayer* create();

    int getPriority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    virtual void onTouchMoved(CCTouch* touch) {}
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // A claimed touch that ended as a tap.
    virtual void onTap(CCTouch* touch) {}

    void onEnter() override;
    void onExit() override;

protected:
    int m_priority = 0;
    CCPoint m_startPoint;
};
