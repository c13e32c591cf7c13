#pragma once
// A layer of menu items that turns one touch at a time into an activation.
// The item under the finger is highlighted while the finger is on it; when the
// finger lifts within 20 points of where it went down (measured in the menu's
// own space, so a menu that scrolls with the finger counts the finger's
// movement against itself), the item under it at the start of the touch, or
// the one it moved onto, is activated. A longer drag (scrolling a list that
// starts on a button) activates nothing.
//
// The menu is a targeted touch delegate at priority -128 that swallows what it
// claims: it claims a touch only when it begins on an enabled, visible item of
// a visible menu whose ancestors are all visible, and it tracks that touch
// alone until it ends, is cancelled or the menu exits. Item positions are
// measured from the centre of the window.
//
// The menu's children are menu items (other nodes are never hit). Items are
// held as children; the menu does not retain its selected item separately.
#include <cstdarg>

#include "engine/layers/CCLayer.h"
#include "engine/nodes/CCProtocols.h"

class CCMenuItem;

enum tCCMenuState {
    kCCMenuStateWaiting = 0,
    kCCMenuStateTrackingTouch = 1,
};

// Touch priority of engine menus: ahead of the game's ordinary touch layers.
inline constexpr int kCCMenuTouchPriority = -128;
// The furthest a finger may move between down and up for a tap, in points.
inline constexpr float kCCMenuActivationDistance = 20.0f;

class CCMenu : public CCLayer, public CCRGBAProtocol {
public:
    // An empty menu; autoreleased.
    static CCMenu* node();
    static CCMenu* menuWithItem(CCMenuItem* item);
    // Items up to a null marker, added with z order 0, 1, 2, ...; autoreleased,
    // or null when init fails.
    static CCMenu* menuWithItems(CCMenuItem* item, ...);

    bool init() override;
    bool initWithItems(CCMenuItem* item, va_list more);

    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCLayer::addChild;
    // An item taken out while the finger is on it is forgotten, never touched again.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void onExit() override;

    // Stored, and given to every child that has a colour.
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_tColor; }
    void setOpacity(unsigned char opacity) override;
    unsigned char getOpacity() override { return m_cOpacity; }
    void setIsOpacityModifyRGB(bool value) override {}
    bool getIsOpacityModifyRGB() override { return false; }

    tCCMenuState getState() const { return m_eState; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

protected:
    // The first enabled, visible item (in child order) under the touch, or null.
    CCMenuItem* itemForTouch(CCTouch* touch);

    ccColor3B m_tColor{0, 0, 0};
    unsigned char m_cOpacity = 0;
    tCCMenuState m_eState = kCCMenuStateWaiting;
    CCMenuItem* m_pSelectedItem = nullptr; // a child; not retained
    CCPoint m_tTouchBeganLocation;         // menu space, points
};
