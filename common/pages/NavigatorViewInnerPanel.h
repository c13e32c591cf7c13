#pragma once
// The scrolling panel of a menu page: an invisible colour layer holding the
// page's rows. Every move lands on whole units and tells the delegate how far
// through its scroll range the panel stands.
#include "engine/layers/CCLayerColor.h"

class NavigatorViewInnerPanelDelegate {
public:
    virtual ~NavigatorViewInnerPanelDelegate() = default;
    // ratio: panel y / (panel height - viewport height), both pixels; 0 at the
    // top, 1 at the bottom; 0 for a panel not taller than the viewport.
    virtual void innerPanelDidScroll(float ratio) = 0;
};

class NavigatorViewInnerPanel : public CCLayerColor {
public:
    // The page's viewport height, design units.
    static constexpr float kViewportHeight = 657.f;

    // Opacity 0, anchor (0, 0) that moves the panel, no delegate; autoreleased.
    static NavigatorViewInnerPanel* create();

    // The delegate is not retained (the page owns the panel).
    void setDelegate(NavigatorViewInnerPanelDelegate* delegate) { m_delegate = delegate; }
    NavigatorViewInnerPanelDelegate* getDelegate() const { return m_delegate; }

    // Both coordinates rounded to the nearest whole pixel, then the delegate hears the ratio.
    void setPosition(const CCPoint& position) override;
    void setPositionInPixels(const CCPoint& position) override;
    using CCNode::setPosition;
    using CCNode::setPositionInPixels;

    // The ratio of the current position (see the delegate).
    float scrollRatio() const;

    // The rows are drawn only above this height of the page (pixels from the
    // page's foot), so that a footer standing over their band hides none of
    // them; 0, the default, draws them down to the foot.
    void setFloor(float pixels) { m_floor = pixels; }
    float getFloor() const { return m_floor; }
    // The rows are drawn only below this height of the page (pixels from the
    // page's foot): rows scrolled up end at the title bar's lower edge instead
    // of showing between the title and whatever stands above the page; 0, the
    // default, draws them up to any height.
    void setCeiling(float pixels) { m_ceiling = pixels; }
    float getCeiling() const { return m_ceiling; }
    void visit() override;

private:
    void reportScroll();

    NavigatorViewInnerPanelDelegate* m_delegate = nullptr;
    float m_floor = 0;
    float m_ceiling = 0;
};
