#pragma once
// NavigatorOverlayView: a dimmed layer laid over one page, inside the page's
// fixed layer, whose content slides in from the right. While it is shown a
// blocker at priority -131 takes every touch the page's title bar and fixed
// items (-133) did not, so the page below only answers through its title bar.
// Pages close their overlays whenever they are hidden or left.
//
// Subclasses build their content in buildContent (addContentNode) and hear
// didShow / didHide; the base didHide removes the overlay.
//
// Ownership: the page is not retained (the overlay lives in the page's fixed
// layer). Main thread only.
#include "engine/layers/CCLayerColor.h"

class NavigatorView;

// The tag (and z) of overlays in a page's fixed layer.
inline constexpr int kNavigatorOverlayTag = 1;

class NavigatorOverlayView : public CCLayerColor {
public:
    // The blocker's priority: after title bars and fixed items, before the tab bar.
    static constexpr int kBlockerPriority = -131;
    static constexpr float kSlideDuration = 0.12f;

    // A new autoreleased overlay of the page; null when init fails.
    static NavigatorOverlayView* create(NavigatorView* page);

    // Transparent black over the page's size (+100 high); remembers the page.
    virtual bool initWithView(NavigatorView* page);
    // The colour layer, the content node, the blocker, then buildContent.
    bool initWithColor(const ccColor4B& color) override;
    using CCLayerColor::initWithColor;

    virtual void buildContent() {}
    virtual void viewWillExit() {}
    virtual void didShow() {}
    // Removes the overlay with cleanup.
    virtual void didHide();

    // Adds the node to the content at (640, y) design units: off to the right
    // until the overlay is shown.
    void addContentNode(CCNode* node, float y);
    // Joins the page's fixed layer and slides the content in.
    void show();
    // Slides the content out; the overlay goes once its fade ends.
    void hide();

    void onEnter() override;
    void onExit() override;

    CCNode* getContentNode() const { return m_contentNode; }
    NavigatorView* getPage() const { return m_page; }

protected:
    void slideContentIn();
    void slideContentOut();

    CCNode* m_contentNode = nullptr;
    NavigatorView* m_page = nullptr;
    bool m_hiding = false;
};
