#pragma once
// A tappable entry of a CCMenu. When activated (the menu saw a tap on it) it
// calls its selector on its listener with itself. The listener is not
// retained: it must outlive the item's chance of being activated.
//
// An item is enabled and unselected when made; a disabled item ignores
// activate. The item's rectangle is its content size placed by its anchor,
// in its parent's (the menu's) space.
#include "engine/nodes/CCNode.h"

class CCMenuItem : public CCNode {
public:
    // The anchor at the centre; listener and selector stored; enabled. True.
    bool initWithTarget(CCObject* listener, SEL_MenuHandler selector);
    void setTarget(CCObject* listener, SEL_MenuHandler selector);

    virtual bool getIsSelected() { return m_bIsSelected; }
    virtual bool getIsEnabled() { return m_bIsEnabled; }
    virtual void setIsEnabled(bool enabled) { m_bIsEnabled = enabled; }
    // Points, in the parent's space.
    virtual CCRect rect();
    // Whether the touch lands on the item: inside rect() (a button's is its
    // image as drawn), read in the item's own space. What holds the items
    // asks it; whether the item is shown and enabled is theirs to check.
    bool containsTouch(CCTouch* touch);
    // Calls the listener when enabled; the item stays alive through the call
    // even when the listener removes it (or its whole screen).
    virtual void activate();
    // The finger is on the item / has left it.
    virtual void selected() { m_bIsSelected = true; }
    virtual void unselected() { m_bIsSelected = false; }

protected:
    bool m_bIsSelected = false;
    bool m_bIsEnabled = false;
    CCObject* m_pListener = nullptr; // not retained
    SEL_MenuHandler m_pfnSelector = nullptr;
};
