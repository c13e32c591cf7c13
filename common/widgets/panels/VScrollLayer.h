#pragma once
// Pop-up content that scrolls vertically: a clipped rectangle whose content
// (an inner panel of nodes hung one below the other from its top edge) is
// dragged with a finger, flung with inertia and snapped back into range. The
// scroll position goes to a delegate as a ratio (0 at the top), which the side
// indicator follows.
//
// Units: positions, sizes and bounds are design units (node pixels); touch
// points are GL points, used as they come.
//
// Touches: the layer sees touches before nearly every other handler
// (priority -2147473649) and never swallows them, so buttons and cards inside
// the panel still get theirs. The fling measures time on a clock that tests
// replace (setFlingClock).
//
// Clipping nests (ScissorClip). Ownership: the layer retains its inner panel;
// delegates are not retained. Main thread only.
#include "engine/layers/CCLayerColor.h"

class CCClock;

namespace Ui {

class VScrollLayerDelegate {
public:
    virtual ~VScrollLayerDelegate() = default;
    // ratio = the panel's y / (panel height - view height): 0 at the top, 1 at
    // the bottom; 0 while the panel is not taller than the view.
    virtual void innerPanelDidScroll(double ratio) {}
};

// The moving content: an invisible colour layer that reports every move.
class InnerPanel : public CCLayerColor {
public:
    static InnerPanel* create();
    bool init() override;

    void setPosition(const CCPoint& position) override;
    void setPositionInPixels(const CCPoint& position) override;
    using CCNode::setPosition;
    using CCNode::setPositionInPixels;

    VScrollLayerDelegate* delegate = nullptr;

    // The ratio its position stands for (0 when it is not taller than its view).
    double scrollRatio();

private:
    void reportScroll();
};

class VScrollLayer : public CCLayerColor, public VScrollLayerDelegate {
public:
    static constexpr int kTouchPriority = -2147473649;

    ~VScrollLayer() override;
    // A layer showing size (design units); autoreleased, null when init fails.
    static VScrollLayer* create(const CCSize& size);
    bool init() override;

    void innerPanelDidScroll(double ratio) override;
    virtual InnerPanel* getInnerPanel() { return m_innerPanel; }
    // Retains the new panel, releases the old one (the child stays the caller's
    // business).
    virtual void setInnerPanel(InnerPanel* panel);

    // The view's size; the panel keeps its height.
    void setViewSize(const CCSize& size);
    const CCSize& getViewSize() const { return m_tContentSizeInPixels; }
    // The scroll content's size (the inner panel's), design units.
    const CCSize& getContentSizeInPixels() const override;

    // Hangs node below the last one (anchor (0.5, 0) at the panel's centre line).
    void addItem(CCNode* node);
    void addItemWithZOrderAndTag(CCNode* node, int z, int tag);
    // Empties the panel; the next item sits at the top again.
    void removeAllItems();

    void onEnter() override { CCLayer::onEnter(); }
    void onExit() override { CCLayer::onExit(); }
    void visit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override {}
    void registerWithTouchDispatcher() override;

    // Moves the panel to y = bound in 0.66 s, easing out.
    void snapTo(float bound);

    VScrollLayerDelegate* delegate = nullptr;

    float getTotal() const { return m_total; }
    float getNextY() const { return m_nextY; }
    float getMinY() const { return m_minY; }
    float getMaxY() const { return m_maxY; }

    // The clock of the fling test (microseconds), not owned; null (and after
    // the world reset): the wall clock.
    static void setFlingClock(CCClock* clock);
    // The clock set; null while the wall clock is used.
    static CCClock* flingClock();

private:
    void updateRange();
    void onFlingEnded();
    static int64_t nowMicroseconds();

    InnerPanel* m_innerPanel = nullptr;
    float m_total = 0.f;
    float m_nextY = 0.f;
    float m_minY = 0.f;
    float m_maxY = 0.f;
    float m_startY = 0.f;
    float m_currentY = 0.f;
    float m_startPanelY = 0.f;
    int64_t m_downClock = 0;
    int64_t m_flickClock = 0;
};

} // namespace Ui
