#pragma once
// The modal layer under every queued box (CPAlert) and the waiting indicator:
// it claims every touch at the modal priority and swallows it, so nothing
// below the box reacts while it is up, and it drives its own buttons (menu
// items) the way a CCMenu would, without the menu's own lower priority.
//
// Ownership: the items are held twice, in the items list and as children at
// z 1000. The selected item is one of them (not retained separately).
//
// On entering the scene the view pops in: it starts at half its scale and
// grows back with a back-out ease over 0.3 s; its dim layer (tag 12315) is
// doubled meanwhile so that it still covers the whole screen. Main thread only.
#include "engine/layers/CCLayer.h"

class CCArray;
class CCMenuItem;

// The modal queue's touch priority: ahead of pages, menus and blockers, behind
// only the direct boxes (DAlert, CCPopBox).
inline constexpr int kHLModelViewTouchPriority = -10256;
// Tag of the full-screen dim layer a view may hold.
inline constexpr int kHLModelViewDimLayerTag = 12315;

class HLModelView : public CCLayer {
public:
    HLModelView();
    ~HLModelView() override;

    // A new autoreleased view; null when init fails.
    static HLModelView* node();
    // A window-sized layer with touch input on; the items list starts empty.
    bool init() override;
    // Null is ignored.
    virtual void addItem(CCMenuItem* item);

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    CCArray* getItems() const { return m_pItems; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

protected:
    // The first visible, enabled item under the touch, in the order added.
    CCMenuItem* itemForTouch(CCTouch* touch);

    CCArray* m_pItems = nullptr;
    CCMenuItem* m_pSelectedItem = nullptr;

private:
    // The scale the view pops in to, taken at its first entrance: a view that
    // comes back on a new scene pops in to the same size, even when it left
    // in the middle of its first pop-in.
    float m_fRestScale = -1.f;
};
