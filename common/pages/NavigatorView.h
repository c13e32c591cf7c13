#pragma once
// NavigatorView: the base of every menu page. A page belongs to one tab's page
// stack (NavigatorViewGroup) and has a title bar, a column of rows that scrolls
// with the finger (the inner panel), a layer of fixed items that does not
// scroll (title bar, fixed items, the footer, overlays), and a side scroll bar.
// It slides its items in when it is shown and out when it is hidden, and passes
// taps to the row under the finger. Subclasses build their content in
// buildContent and react in the appear and disappear hooks (calling the base).
//
// Units: positions and sizes are design units (pixels of the 640 x 960
// design); touches are read in GL points, halved on a pad, so the same
// phone-sized numbers hold on both.
//
// Touches: the page registers at priority -10 without swallowing, and takes a
// touch only while it is visible, the top page of its group, its group is the
// navigator's current one, it is not sliding out, and the touch lies in the
// content band: design x 0..page width, y bottom margin..page height (0..640
// by 170..827 for a page of the default size). A touch that moves more than 10
// points is a drag and never a tap; from then on nothing inside the scrolling
// panel that claimed the touch (a card, a row's button) sees it any more.
//
// Time: the inertia of a fling is measured on the processor clock, which tests
// replace (setProcessorClock).
//
// Ownership: the page retains its rows (item array) and its children; the
// group is not retained (the group's stack holds the page). Main thread only.
#include "common/pages/NavigatorViewInnerPanel.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/CCMutableArray.h"
#include "engine/touch/CCTouchDelegate.h"

class CCClock;
class CCFiniteTimeAction;
class CCSpriteFrame;
class Indicator;
class NavigatorItem;
class NavigatorViewGroup;

// The colour every page gives its title: an int whose bytes from the lowest are
// red, green and blue (0xFFE400 is (0, 228, 255)).
inline constexpr int kDefaultTitleColour = 0xFFE400;

class NavigatorView : public CCNode, public CCTouchDelegate, public NavigatorViewInnerPanelDelegate {
public:
    static constexpr float kPageWidth = 640.f;
    static constexpr float kPageHeight = 827.f;
    // The touch priority of pages: after every menu, bar and popup.
    static constexpr int kTouchPriority = -10;
    // A page's show and hide on its stack take this long.
    static constexpr float kSlideDuration = 0.12f;

    NavigatorView();
    ~NavigatorView() override;

    // A page of the default size (640 x 827) on the group; autoreleased, null
    // when init fails.
    static NavigatorView* create(NavigatorViewGroup* group);

    virtual bool initWithGroup(NavigatorViewGroup* group);
    // Builds panel, fixed layer and footer, then buildContent, then the scroll bar.
    virtual bool initWithGroupAndSize(NavigatorViewGroup* group, const CCSize& size);
    // Subclasses add their title and rows here.
    virtual void buildContent() {}
    virtual void viewWillExit() {}

    // The title bar's text; the first call makes the title bar. Without a
    // back-button flag the page shows one when its group already holds a page.
    virtual void setTitle(const char* text, int colour = kDefaultTitleColour);
    virtual void setTitle(const char* text, bool showBack, int colour);
    // A flag without a colour would be taken for a colour.
    void setTitle(const char* text, bool showBack) = delete;
    virtual void setTitleVariant(int first, int second);
    virtual void setTitleVariant(int first, int second, bool showBack) {}
    // A picture in place of the title's text.
    virtual void setTitleImage(CCSpriteFrame* frame, bool showBack);
    virtual void setTitleImage(CCSpriteFrame* frame);
    // Closes the overlays and pops this page off its group, animated.
    virtual void goBack();

    virtual void viewWillDisappear() {}
    // Brings the panel back to the top.
    virtual void viewWillAppear();
    virtual void viewDidDisappear() {}
    virtual void viewDidAppear() {}

    // Rows: nothing for null; the page is laid out again.
    virtual void removeItem(NavigatorItem* item);
    // Removes the row at the index clamped into the rows; nothing without rows.
    virtual void removeItemAt(int index);
    virtual void removeAllItems();
    virtual void removeItemsAfterFirst();

    // The next show or hide runs without sliding; a hide clears it.
    virtual bool isSkippingAnimation() { return m_skipAnimation; }
    virtual void setSkipAnimation(bool skip) { m_skipAnimation = skip; }
    // Off: the page still takes touches, but only taps.
    virtual bool isScrollEnabled() { return m_scrollEnabled; }
    virtual void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // A lost touch ends the drag where it stands.
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // The scroll bar follows the panel.
    void innerPanelDidScroll(float ratio) override;
    // On: a drag past the scroll range rubber-bands back.
    virtual bool& getBounces() { return m_bounces; }
    virtual void setBounces(bool bounces) { m_bounces = bounces; }

    // Registers (and unregisters) the page's touches.
    void onEnter() override;
    void onExit() override;

    // ---- building ----
    void addToTitle(CCNode* node);
    void addToFooter(CCNode* node, int z, int tag);
    // Appends a row (or places a fixed item).
    void addItem(NavigatorItem* item);
    // A fixed item (type 3) goes to the fixed layer at the page's top; a row is
    // inserted into the column at the index (clamped, so the largest appends).
    // On a page already on its stack the rows are laid out again and the item
    // shows at once.
    void insertItem(NavigatorItem* item, int index);
    int itemCount() const;
    // Stacks the rows downwards from under the title, each after its top
    // spacing, and sets the reserve, scroll range, panel size and scroll-bar knob.
    void layoutItems();
    // Moves the panel by dy within 0..|reserve| (integers).
    void scrollBy(int dy);
    // Eases the panel to that y (pixels) over 0.66 s.
    void scrollBackTo(float y);

    // ---- stack ----
    // Pushes this new page onto its own group, animated.
    void push();
    // Hides every overlay shown over the page.
    void closeOverlays();
    // Slides the page in / out over d seconds, then runs the call-back action
    // (on the page; null for none). See the hooks above.
    void showAnimated(CCFiniteTimeAction* callback, float d);
    void hideAnimated(CCFiniteTimeAction* callback, float d);

    // ---- state ----
    const CCSize& getPageSize() const { return m_pageSize; }
    NavigatorViewGroup* getGroup() const { return m_group; }
    NavigatorViewInnerPanel* getPanel() const { return m_panel; }
    CCNode* getFixedLayer() const { return m_fixedLayer; }
    NavigatorItem* getFixedItem() const { return m_fixedItem; }
    NavigatorItem* getTitleItem() const { return m_titleItem; }
    NavigatorItem* getFooterItem() const { return m_footerItem; }
    Indicator* getScrollBar() const { return m_scrollBar; }
    CCMutableArray<CCObject*>* getItems() const { return m_items; }
    int getReserve() const { return m_reserve; }
    int getScrollMinimum() const { return m_scrollMinimum; }
    int getScrollMaximum() const { return m_scrollMaximum; }
    bool isDragging() const { return m_dragging; }
    // Whether the touch would be taken by the page (see the header comment).
    bool isTouchInContent(CCTouch* touch);
    // The row a tap ending there would click: the first row of the panel that
    // takes the touch; null when none.
    NavigatorItem* itemForTap(CCTouch* touch);

    // The processor clock of every page's inertia; null restores the process's
    // own. Not owned.
    static void setProcessorClock(CCClock* clock);
    // The clock set; null while the process's own is used.
    static CCClock* processorClock();

protected:
    void buildPanels();
    void clipRowsUnderTitle();
    void buildScrollBar();
    void layoutScrollBar();
    // The drag has begun: what claimed the touch inside the scrolling panel
    // (a card, a row's button) moves with it and must not take the lift for
    // a tap, so it loses the touch.
    void cancelTouchInPanel(CCTouch* touch, CCEvent* event);
    // Gives the tap to the first row that takes it.
    void dispatchTap(CCTouch* touch);
    // The touch's location in GL points, halved on a pad.
    static CCPoint touchPoint(const CCPoint& viewPoint);
    void afterFling();
    void becomeVisible();
    void becomeInvisible();

    CCSize m_pageSize;
    int m_reserve = 0;
    NavigatorViewGroup* m_group = nullptr;
    NavigatorViewInnerPanel* m_panel = nullptr;
    CCNode* m_fixedLayer = nullptr;
    NavigatorItem* m_fixedItem = nullptr;
    NavigatorItem* m_titleItem = nullptr;
    Indicator* m_scrollBar = nullptr;
    int m_titleHeight = 90;
    int m_bottomMargin = 170;
    bool m_dragging = false;
    bool m_skipAnimation = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    // True from the start of a hide until the page is shown again: a page
    // sliding out (perhaps on its way off the stack) takes no touches.
    bool m_leaving = false;
    NavigatorItem* m_footerItem = nullptr;
    CCMutableArray<CCObject*>* m_items = nullptr;
    float m_startY = 0.f;
    float m_lastY = 0.f;
    CCPoint m_touchStart;
    float m_panelStartY = 0.f;
    int m_scrollMinimum = 0;
    int m_scrollMaximum = 0;
    int64_t m_touchBeganClock = 0;
    int64_t m_fastMoveClock = 0;
};
