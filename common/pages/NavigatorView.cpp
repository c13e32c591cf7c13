/*
 * Runs one menu page: a scrolling panel of rows, a fixed layer with title, footer and fixed items,
 * and a scroll bar. Rows are kept in a list that decides their order from the top; laying them out
 * also yields the scroll range that dragging, flinging and the scroll bar rely on. A touch is
 * either a tap, handed to the row under it, or, once it has moved far enough, a drag that may end
 * in a fling. Showing and hiding slide the items and call the page's hooks through action
 * sequences, with a leaving flag settling which of the two wins.
 */
#include "common/pages/NavigatorView.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorOverlayView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/pages/Navigator.h"
#include "common/widgets/Indicator.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCClock.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/support/CCWorldReset.h"

namespace {

// The room the rows have: page height minus the bottom margin.
constexpr int kViewport = 657;
// A drag starts this far (points) from where the finger went down.
constexpr float kDragSlop = 10.f;
// A move between two reports longer than this (see ccTouchMoved) is fast.
constexpr float kFastMove = 100.f;
// A fling carries the panel at most this far past a bound with bounces on.
constexpr int kBounceMargin = 20;
constexpr float kEaseDuration = 0.66f;
// The panel's eases carry this tag, so a new touch stops them.
constexpr int kPanelEaseTag = 7;

// The process's processor time, as the inertia was tuned on.
class ProcessorClock : public CCClock {
public:
    bool now(cc_timeval* out) override {
        std::clock_t ticks = std::clock();
        if (ticks == std::clock_t(-1))
            return false;
        // The tick count is widened to 64 bits before multiplying, so the product does not
        // overflow a 32-bit clock_t.
        int64_t us = int64_t(ticks) * 1000000 / CLOCKS_PER_SEC;
        out->tv_sec = us / 1000000;
        out->tv_usec = us % 1000000;
        return true;
    }
};

CCClock* s_processorClock = nullptr;

// Reads the clock given to setProcessorClock, or the built-in one when none is set. A failed read
// counts as 0.
int64_t processorMicroseconds() {
    static ProcessorClock s_own;
    CCClock* clock = s_processorClock ? s_processorClock : &s_own;
    cc_timeval t;
    if (!clock->now(&t))
        return 0;
    return t.tv_sec * 1000000 + t.tv_usec;
}

float contentScale() {
    return CC_CONTENT_SCALE_FACTOR();
}

ccColor3B colourOf(int colour) {
    // Red sits in the lowest byte: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives pure blue.
    return ccc3(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Chains the steps in order by nesting pairs. Null steps are skipped, so callers can pass an
// optional call-back straight in; a single step is returned as it is, and no steps at all give
// null.
CCFiniteTimeAction* sequence(std::initializer_list<CCFiniteTimeAction*> steps) {
    CCFiniteTimeAction* chain = nullptr;
    for (CCFiniteTimeAction* step : steps) {
        if (!step)
            continue;
        chain = chain ? CCSequence::actionOneTwo(chain, step) : step;
    }
    return chain;
}

} // namespace

void NavigatorView::setProcessorClock(CCClock* clock) {
    // Not owned: the clock's owner may be gone after the world reset.
    ccRegisterWorldPurge("NavigatorView processor clock", kCCPurgeCommon, [] { s_processorClock = nullptr; });
    s_processorClock = clock;
}

CCClock* NavigatorView::processorClock() {
    return s_processorClock;
}

NavigatorView::NavigatorView() {
    m_items = new CCMutableArray<CCObject*>();
}

NavigatorView::~NavigatorView() {
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE(m_items);
}

NavigatorView* NavigatorView::create(NavigatorViewGroup* group) {
    auto* page = new NavigatorView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool NavigatorView::initWithGroup(NavigatorViewGroup* group) {
    return initWithGroupAndSize(group, CCSize(kPageWidth, kPageHeight));
}

// The page size must be set before buildPanels, since the footer is laid out against the page's
// width. The scroll bar is built after buildContent, so code that runs from there, such as
// layoutItems, has to cope with a null bar.
bool NavigatorView::initWithGroupAndSize(NavigatorViewGroup* group, const CCSize& size) {
    m_group = group;
    m_pageSize = size;
    m_titleHeight = 90;
    m_bottomMargin = 170;
    setContentSizeInPixels(size);
    buildPanels();
    buildContent();
    buildScrollBar();
    return true;
}

void NavigatorView::buildPanels() {
    m_panel = NavigatorViewInnerPanel::create();
    m_panel->setDelegate(this);
    addChild(m_panel);
    m_fixedLayer = CCNode::node();
    addChild(m_fixedLayer);
    // The footer is a row of zero height placed in the fixed layer: it does not scroll, yet it
    // slides in and out with the page, because showAnimated and hideAnimated also go through that
    // layer's items.
    m_footerItem = NavigatorItem::create();
    m_footerItem->initWithSize(this, CCSize(kPageWidth, 0));
    m_footerItem->setPositionInPixels(m_footerItem->getPositionInPixels().x, 146);
    m_fixedLayer->addChild(m_footerItem, 0, 0);
}

void NavigatorView::buildScrollBar() {
    m_scrollBar = Indicator::create();
    if (!m_scrollBar) {
        CCLOGERROR("NavigatorView: no scroll bar; the page scrolls without one");
        return;
    }
    addChild(m_scrollBar, 99999);
    layoutScrollBar();
}

void NavigatorView::layoutScrollBar() {
    if (!m_scrollBar)
        return;
    m_scrollBar->setOpacity(0);
    m_scrollBar->setRatio(0);
    m_scrollBar->setAnchorPoint(CCPoint(1.f, 0.f));
    // With the anchor at its lower right corner, the bar runs 657 - 120 = 537 units up from y 185.
    m_scrollBar->setBarLength(kViewport - 120);
    m_scrollBar->setPositionInPixels(630, 185);
}

// ---- titles ----

void NavigatorView::setTitle(const char* text, int colour) {
    setTitle(text, m_group && m_group->hasViews(), colour);
}

// Only the first successful call builds a bar. Later calls change the label's text and ignore
// showBack and the colour; on a bar without a text label they change nothing.
void NavigatorView::setTitle(const char* text, bool showBack, int colour) {
    if (m_titleItem) {
        if (auto* label = dynamic_cast<CCLabelTTF*>(m_titleItem->getChildByTag(kTitleLabelTag)))
            label->setString(text ? text : "");
        return;
    }
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initTitleBar(this, text, showBack))
        return;
    if (CCNode* label = item->getChildByTag(kTitleLabelTag))
        static_cast<CCLabelTTF*>(label)->setColor(colourOf(colour));
    // Only y changes here; x stays at the off-screen start that the initialiser chose for the
    // slide.
    item->setPositionInPixels(item->getPositionInPixels().x, m_pageSize.height);
    m_titleItem = item;
    clipRowsUnderTitle();
}

void NavigatorView::setTitleVariant(int first, int second) {
    setTitleVariant(first, second, m_group && m_group->hasViews());
}

void NavigatorView::setTitleImage(CCSpriteFrame* frame) {
    setTitleImage(frame, m_group && m_group->hasViews());
}

// With a title already there, only its picture is swapped. The new picture takes over the old
// one's anchor and position, and a null frame leaves the old picture in place.
void NavigatorView::setTitleImage(CCSpriteFrame* frame, bool showBack) {
    if (m_titleItem) {
        CCNode* old = m_titleItem->getChildByTag(kTitleImageTag);
        CCSprite* picture = frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
        if (!picture) {
            CCLOGERROR("NavigatorView: no title image given");
            return;
        }
        if (old) {
            picture->setAnchorPoint(old->getAnchorPoint());
            picture->setPositionInPixels(old->getPositionInPixels());
            m_titleItem->removeChild(old, true);
        }
        m_titleItem->addChild(picture, kTitleImageTag, kTitleImageTag);
        return;
    }
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initTitleBarWithImage(this, frame, showBack))
        return;
    item->setPositionInPixels(item->getPositionInPixels().x, m_pageSize.height);
    m_titleItem = item;
    clipRowsUnderTitle();
}

void NavigatorView::clipRowsUnderTitle() {
    // The bar hangs from the page's top edge; rows scrolled past its lower
    // edge are cut there.
    m_panel->setCeiling(m_pageSize.height - m_titleItem->getContentSizeInPixels().height);
}

// Needs a title first: without one the node is not added.
void NavigatorView::addToTitle(CCNode* node) {
    if (m_titleItem && node)
        m_titleItem->addChild(node);
}

void NavigatorView::addToFooter(CCNode* node, int z, int tag) {
    if (node)
        m_footerItem->addChild(node, z, tag);
}

// ---- rows ----

void NavigatorView::addItem(NavigatorItem* item) {
    insertItem(item, std::numeric_limits<int>::max());
}

// Fixed items go to the fixed layer and stay out of the row list. Rows join both the panel, in the
// order they are added, and m_items, at the index asked for; only m_items decides where
// layoutItems puts them.
void NavigatorView::insertItem(NavigatorItem* item, int index) {
    if (!item)
        return;
    if (item->getType() == kNavigatorItemFixed) {
        m_fixedItem = item;
        m_fixedLayer->addChild(item);
        item->setPositionInPixels(item->getPositionInPixels().x, m_pageSize.height - 14);
    } else {
        m_panel->addChild(item);
        int last = int(m_panel->getChildrenCount()) - 1;
        // An index beyond the end means append: with three rows present, the maximum int becomes
        // 3. The second limit matters when the panel has children that are not in the list, as
        // inserting past the list's end would fail.
        index = std::max(0, std::min(index, last));
        index = std::min(index, int(m_items->count()));
        m_items->insertObjectAtIndex(item, index);
        // Before the page has a parent, a new row keeps its initial y until layoutItems runs.
        if (getParent())
            layoutItems();
    }
    // Initialisers leave an item hidden, so one added to a page already in place has to be brought
    // in here, without delay.
    if (getParent())
        item->slideIn(0);
}

int NavigatorView::itemCount() const {
    return m_panel ? int(m_panel->getChildrenCount()) : 0;
}

void NavigatorView::removeItem(NavigatorItem* item) {
    if (!item)
        return;
    // The list still holds the row at this point, so the pointer stays good for the next call.
    m_panel->removeChild(item, true);
    m_items->removeObject(item);
    layoutItems();
}

void NavigatorView::removeItemAt(int index) {
    int count = int(m_items->count());
    if (itemCount() == 0 || count == 0)
        return;
    // Out-of-range indices are pulled in: with three rows, 10 removes the last and -1 the first.
    index = std::max(0, std::min(index, count - 1));
    removeItem(static_cast<NavigatorItem*>(m_items->getObjectAtIndex(index)));
}

void NavigatorView::removeAllItems() {
    m_items->removeAllObjects();
    m_panel->removeAllChildrenWithCleanup(true);
    layoutItems();
}

void NavigatorView::removeItemsAfterFirst() {
    // Going backwards keeps the indices still to be visited unchanged by each removal.
    for (int i = int(m_items->count()) - 1; i >= 1; --i)
        removeItem(static_cast<NavigatorItem*>(m_items->getObjectAtIndex(i)));
}

// Stacks the rows downwards from under the title and works out the scroll range. From a cursor of
// 700, a row 100 high with spacing 20 and anchor y 1 gets y 680 and leaves the cursor at 580; with
// anchor y 0.5 it would get y 630. Call it after changing a row's height or spacing, as nothing
// here watches for that.
void NavigatorView::layoutItems() {
    int cursor = int(m_pageSize.height - m_titleHeight);
    for (unsigned i = 0; i < m_items->count(); ++i) {
        auto* item = static_cast<NavigatorItem*>(m_items->getObjectAtIndex(i));
        float s = float(item->getTopSpacing());
        float h = item->getContentSizeInPixels().height;
        float a = item->getAnchorPoint().y;
        float y = std::trunc(cursor - s - h * (1 - a));
        item->setPositionInPixels(item->getPositionInPixels().x, y);
        cursor = int(std::trunc(cursor - s - h));
    }
    // The reserve is the room left over below the last row. With a bottom margin of 170, a cursor
    // of 580 leaves 370, so nothing scrolls; a cursor of 110 gives -100, so the panel may rise by
    // 100.
    m_reserve = cursor - 40 - m_bottomMargin;
    m_scrollMaximum = m_reserve <= 0 ? -m_reserve : 0;
    m_scrollMinimum = 0;
    // The knob shows the visible share: it fills the bar when nothing scrolls, and half of it when
    // the maximum is 657.
    if (m_scrollBar)
        m_scrollBar->setKnobLength(m_scrollBar->getBarLength() * kViewport /
                                   float(kViewport + m_scrollMaximum));
    m_panel->setContentSizeInPixels(CCSize(kPageWidth, float(kViewport + m_scrollMaximum)));
}

// Moves the panel at once, without an ease. A positive dy raises it and brings lower rows into
// view; at either end, a step further out is ignored.
void NavigatorView::scrollBy(int dy) {
    float y = m_panel->getPositionInPixels().y;
    int range = std::abs(m_reserve);
    if (y <= 0 && dy < 1)
        return;
    if (y >= range && dy >= 0)
        return;
    float target = std::max(0.f, std::min(y + dy, float(range)));
    m_panel->setPositionInPixels(CCPoint(m_panel->getPositionInPixels().x, std::trunc(target)));
}

// Takes y in design units and divides by the scale, because the move action works in points.
// Running actions are stopped first, so that two moves never pull the panel at once.
void NavigatorView::scrollBackTo(float y) {
    m_panel->stopAllActions();
    CCAction* ease = CCEaseExponentialOut::actionWithAction(
        CCMoveTo::actionWithDuration(kEaseDuration, CCPoint(0, y / contentScale())));
    ease->setTag(kPanelEaseTag);
    m_panel->runAction(ease);
}

// Moving down by the whole range brings the page back to its first row each time it is shown.
void NavigatorView::viewWillAppear() {
    scrollBy(-std::abs(m_reserve));
}

void NavigatorView::innerPanelDidScroll(float ratio) {
    if (m_scrollBar)
        m_scrollBar->setRatio(ratio);
}

// ---- touches ----

CCPoint NavigatorView::touchPoint(const CCPoint& viewPoint) {
    // View points run downwards from the top; the result runs upwards and is halved on a pad, so
    // bounds in phone points fit both.
    CCPoint gl = CCDirector::sharedDirector()->convertToGL(viewPoint);
    return halveOnPad(gl.x, gl.y);
}

bool NavigatorView::isTouchInContent(CCTouch* touch) {
    // Only the group's top page answers, and not once it has begun to leave.
    if (!getIsVisible() || m_leaving || !m_group || m_group->topView() != this)
        return false;
    // Asked without making a navigator: pages may outlive it while the menus fade out.
    if (!Navigator::exists() || Navigator::shared()->currentGroup() != m_group)
        return false;
    // The page's own band: a taller page with a lower margin (the battle's
    // pause page, whose rows run down to the screen's foot) takes touches on
    // every row it draws. In phone points, as the touch is read.
    CCPoint p = touchPoint(touch->locationInView());
    // Design units are halved here: a page 640 wide with a margin of 170 takes x 0 to 320 and y
    // from 85 up.
    return p.x >= 0 && p.x <= m_pageSize.width / 2 && p.y >= m_bottomMargin / 2.f &&
           p.y <= m_pageSize.height / 2;
}

bool NavigatorView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_dragging = false;
    // Comes before the content test, so a touch that the page then refuses still halts a gliding
    // panel.
    m_panel->stopAllActions();
    if (!isTouchInContent(touch))
        return false;
    // A page that does not scroll still claims the touch, because the lift has to reach
    // dispatchTap.
    if (!m_scrollEnabled)
        return true;
    m_touchBeganClock = processorMicroseconds();
    m_touchStart = touchPoint(touch->locationInView());
    m_startY = m_touchStart.y;
    // Moves are measured from this position and the finger's start, not from the previous report,
    // so rounding does not add up during a drag.
    m_panelStartY = m_panel->getPositionInPixels().y;
    m_lastY = m_startY;
    return true;
}

void NavigatorView::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (!m_scrollEnabled)
        return;
    CCPoint p = touchPoint(touch->locationInView());
    // Once a drag, always a drag: a finger that wanders off and comes back has
    // still scrolled the page, so the lift must not tap the row under it.
    if (!m_dragging && ccpDistance(m_touchStart, p) > kDragSlop) {
        m_dragging = true;
        // The touch has become a scroll, so delegates inside the panel must let go of it, or a
        // widget there could act on the lift.
        cancelTouchInPanel(touch, event);
    }
    m_lastY = p.y;
    // On a phone, points become design units: a finger 30 points higher raises the panel by 60.
    float y = m_panelStartY + (m_lastY - m_startY) * (isPad() ? 1.f : 2.f);
    // Without bounces the panel stops at its bounds under the finger; with them it may go past,
    // and ccTouchEnded brings it back.
    if (!m_bounces)
        y = std::max(float(m_scrollMinimum), std::min(y, float(m_scrollMaximum)));
    m_panel->setPositionInPixels(CCPoint(m_panel->getPositionInPixels().x, y));
    // The previous location is taken as the view reports it (y downwards), the
    // way the fling was tuned: near the middle of the screen only quick moves
    // count as fast.
    if (ccpDistance(p, touch->previousLocationInView()) > kFastMove)
        m_fastMoveClock = processorMicroseconds();
}

// Climbs from each delegate through its parents and picks those that are the panel or lie inside
// it. The page is the panel's parent, so it is not picked and keeps the touch for scrolling. A
// delegate that is not a node is left alone.
void NavigatorView::cancelTouchInPanel(CCTouch* touch, CCEvent* event) {
    CCNode* panel = m_panel;
    CCTouchDispatcher::sharedDispatcher()->cancelTouch(touch, event, [panel](CCTouchDelegate* delegate) {
        auto* node = dynamic_cast<CCNode*>(delegate);
        for (; node; node = node->getParent())
            if (node == panel)
                return true;
        return false;
    });
}

// A touch that never became a drag is a tap. A drag that ends past a bound goes back to it; one
// that ends within the bounds flings only if it moved at least 2 points overall and its last fast
// move was recent.
void NavigatorView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!m_dragging) {
        dispatchTap(touch);
        return;
    }
    m_dragging = false;
    if (!m_scrollEnabled)
        return;
    float y = m_panel->getPositionInPixels().y;
    if (y < m_scrollMinimum || y > m_scrollMaximum) {
        float bound = y < m_scrollMinimum ? m_scrollMinimum : m_scrollMaximum;
        if (m_bounces)
            scrollBackTo(bound);
        else
            m_panel->setPositionInPixels(CCPoint(0, bound));
        return;
    }
    float dy = m_lastY - m_startY;
    if (std::fabs(dy) < 2)
        return;
    int64_t now = processorMicroseconds();
    // The clock counts processor time, so this is 10 ms of work done by the process, not 10 ms on
    // the wall.
    if (now - m_fastMoveClock > 10000)
        return;
    // A drag timed at zero would fling without end.
    int64_t elapsed = std::max<int64_t>(now - m_touchBeganClock, 1);
    float margin = m_bounces ? kBounceMargin : 0;
    // Carries on at the drag's mean speed for 100000 microseconds: 50 points in 50000 microseconds
    // add 100 units to y.
    float target = dy / float(elapsed) * 100000.f + y;
    // With bounces and a maximum of 300, the target stays between -20 and 320, and afterFling
    // eases any excess back. Without bounces the bounds themselves are the limits, so no follow-up
    // is needed.
    target = std::max(m_scrollMinimum - margin, std::min(target, m_scrollMaximum + margin));
    CCFiniteTimeAction* move = CCEaseExponentialOut::actionWithAction(
        CCMoveTo::actionWithDuration(kEaseDuration, CCPoint(0, target / contentScale())));
    CCAction* fling =
        m_bounces
            ? static_cast<CCAction*>(CCSequence::actionOneTwo(
                  move, CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::afterFling))))
            : move;
    fling->setTag(kPanelEaseTag);
    m_panel->runAction(fling);
}

void NavigatorView::ccTouchCancelled(CCTouch*, CCEvent*) {
    m_dragging = false;
}

void NavigatorView::becomeVisible() {
    setIsVisible(true);
}

void NavigatorView::becomeInvisible() {
    // A show that started while this hide ran wins.
    if (m_leaving)
        setIsVisible(false);
}

void NavigatorView::afterFling() {
    float y = m_panel->getPositionInPixels().y;
    if (y < m_scrollMinimum)
        scrollBackTo(m_scrollMinimum);
    else if (y > m_scrollMaximum)
        scrollBackTo(m_scrollMaximum);
}

// Goes through the panel's children in their stored order and returns the first item that accepts
// the touch, so where items overlap the earlier child wins.
NavigatorItem* NavigatorView::itemForTap(CCTouch* touch) {
    CCArray* children = m_panel->getChildren();
    if (!children)
        return nullptr;
    for (CCObject* child : *children) {
        auto* item = dynamic_cast<NavigatorItem*>(child);
        if (item && item->isTouchForMe(touch))
            return item;
    }
    return nullptr;
}

void NavigatorView::dispatchTap(CCTouch* touch) {
    if (NavigatorItem* item = itemForTap(touch))
        item->onClick();
}

void NavigatorView::onEnter() {
    CCNode::onEnter();
    // The last argument turns swallowing off: after the page claims a touch, delegates of later
    // priority are still offered it. onExit must undo this registration.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
}

void NavigatorView::onExit() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    viewWillExit();
    CCNode::onExit();
}

// ---- stack ----

void NavigatorView::push() {
    if (m_group)
        m_group->pushViewAnimated(this);
}

void NavigatorView::goBack() {
    // hideAnimated closes overlays too; one that is already leaving ignores the second request.
    closeOverlays();
    if (m_group)
        m_group->popViewAnimated(this);
}

void NavigatorView::closeOverlays() {
    CCArray* children = m_fixedLayer ? m_fixedLayer->getChildren() : nullptr;
    if (!children)
        return;
    // Looping over a copy keeps the walk independent of changes to the layer's children.
    CCArray* snapshot = CCArray::arrayWithArray(children);
    for (CCObject* child : *snapshot) {
        auto* overlay = dynamic_cast<NavigatorOverlayView*>(child);
        if (overlay && overlay->getTag() == kNavigatorOverlayTag)
            overlay->hide();
    }
}

void NavigatorView::showAnimated(CCFiniteTimeAction* callback, float d) {
    viewWillAppear();
    setIsVisible(true);
    // Cleared before any action runs, so that the becomeInvisible of a hide still in progress
    // finds the flag down and leaves the page visible.
    m_leaving = false;
    // Without animation the call-back is started and viewDidAppear follows at once, with no item
    // slid. The flag stays set until the next hideAnimated uses it up.
    if (m_skipAnimation) {
        if (callback)
            runAction(callback);
        viewDidAppear();
        return;
    }
    if (m_scrollBar)
        m_scrollBar->setOpacity(0);
    if (CCArray* fixed = m_fixedLayer->getChildren()) {
        for (CCObject* child : *CCArray::arrayWithArray(fixed))
            if (auto* item = dynamic_cast<NavigatorItem*>(child))
                item->slideIn(d);
    }
    // The hook and then the call-back come after twice d: with d 0.25 they run at 0.5 s.
    runAction(sequence({CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::becomeVisible)),
                        CCDelayTime::actionWithDuration(2 * d),
                        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::viewDidAppear)),
                        callback}));
    if (CCArray* rows = m_panel->getChildren()) {
        int k = 0;
        for (CCObject* child : *CCArray::arrayWithArray(rows)) {
            auto* item = dynamic_cast<NavigatorItem*>(child);
            if (!item)
                continue;
            // Normal rows arrive one after another with shrinking gaps: the first takes d, the
            // sixth d + 0.1 and the twenty-first d + 0.2 s. Here k counts normal rows only.
            if (item->getType() == kNavigatorItemNormal)
                item->slideIn(d + std::sqrt(0.002f * k++));
            else
                item->slideIn(d);
        }
    }
}

void NavigatorView::hideAnimated(CCFiniteTimeAction* callback, float d) {
    closeOverlays();
    viewWillDisappear();
    // Skipping serves a single hide: the flag is cleared, the call-back runs, and the items stay
    // where they are.
    if (m_skipAnimation) {
        m_skipAnimation = false;
        if (callback)
            runAction(callback);
        return;
    }
    // From here isTouchInContent refuses new touches, and becomeInvisible is allowed to hide the
    // page.
    m_leaving = true;
    if (m_scrollBar)
        m_scrollBar->setOpacity(0);
    if (CCArray* fixed = m_fixedLayer->getChildren()) {
        for (CCObject* child : *CCArray::arrayWithArray(fixed))
            if (auto* item = dynamic_cast<NavigatorItem*>(child))
                item->slideOut(d);
    }
    // The call-back runs before viewDidDisappear, and hiding comes last, so both still see a
    // visible page unless they change that themselves.
    runAction(
        sequence({CCDelayTime::actionWithDuration(d), callback,
                  CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::viewDidDisappear)),
                  CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::becomeInvisible))}));
    if (CCArray* rows = m_panel->getChildren()) {
        int n = int(rows->count());
        // i counts every child and k only the normal rows. An item of another type at index 2 of 4
        // children leaves in d * (4 - 2) / 4, half of d.
        int i = 0, k = 0;
        for (CCObject* child : *CCArray::arrayWithArray(rows)) {
            auto* item = dynamic_cast<NavigatorItem*>(child);
            int index = i++;
            if (!item)
                continue;
            if (item->getType() == kNavigatorItemNormal)
                item->slideOut(d - std::sqrt(0.002f * k++));
            else
                item->slideOut(d * float(n - index) / float(n));
        }
    }
}
