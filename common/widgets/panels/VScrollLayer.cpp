/*
 * Scrolls a column of nodes inside a clipped box by moving one inner panel behind it. Items hang
 * downward from the view's top edge, so the panel at y 0 shows the head of the column and at
 * m_maxY its foot; adding an item updates the panel's height and that range. A touch stops the
 * running animation, a move places the panel with no bounds applied, and the release picks between
 * snapping back, flinging and staying put. The panel's position setters report a ratio to the
 * layer, which passes it on to its own delegate.
 */
#include "common/widgets/panels/VScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "common/widgets/ScissorClip.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCClock.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCWorldReset.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace Ui {

namespace {

CCClock* g_flingClock = nullptr;

// Colour layers keep their quad in points: sizes go through setContentSize.
void setSizeInPixels(CCNode* node, const CCSize& size) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    node->setContentSize(CCSize(size.width / scale, size.height / scale));
}

} // namespace

// ---- InnerPanel ----

InnerPanel* InnerPanel::create() {
    InnerPanel* panel = new InnerPanel();
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool InnerPanel::init() {
    if (!CCLayer::init() || !initWithColor(ccColor4B{255, 0, 0, 0}, 0, 0))
        return false;
    setIsRelativeAnchorPoint(true);
    return true;
}

// Both position setters report, so a drag (pixels) and an animated move (points) alike reach the
// delegate. The base call comes first because the ratio is read from the stored position.
void InnerPanel::setPosition(const CCPoint& position) {
    CCLayerColor::setPosition(position);
    reportScroll();
}

void InnerPanel::setPositionInPixels(const CCPoint& position) {
    CCLayerColor::setPositionInPixels(position);
    reportScroll();
}

// Asks a VScrollLayer for its view size, because its getContentSizeInPixels answers with this
// panel's own size and the range would come out as 0. With a panel 300 high in a view of 100 the
// range is 200, so y 50 gives 0.25. The result is not clamped: while the panel is pulled past an
// end it falls below 0 or rises above 1.
double InnerPanel::scrollRatio() {
    auto* layer = dynamic_cast<VScrollLayer*>(getParent());
    const float viewHeight = layer ? layer->getViewSize().height
                                   : (getParent() ? getParent()->getContentSizeInPixels().height : 0.f);
    const double range = double(m_tContentSizeInPixels.height) - viewHeight;
    // A panel not taller than its view cannot scroll: it stands at the top.
    if (range <= 0)
        return 0;
    return m_tPositionInPixels.y / range;
}

void InnerPanel::reportScroll() {
    if (delegate)
        delegate->innerPanelDidScroll(scrollRatio());
}

// ---- VScrollLayer ----

VScrollLayer::~VScrollLayer() {
    // Another owner may keep the panel alive after the layer, so its raw pointer back to the layer
    // is cleared first.
    if (m_innerPanel)
        m_innerPanel->delegate = nullptr;
    CC_SAFE_RELEASE(m_innerPanel);
}

VScrollLayer* VScrollLayer::create(const CCSize& size) {
    VScrollLayer* layer = new VScrollLayer();
    InnerPanel* panel = InnerPanel::create();
    if (!panel || !layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->setInnerPanel(panel);
    panel->delegate = layer;
    panel->setAnchorPoint(CCPoint(0, 0));
    panel->setPositionInPixels(CCPoint(0, 0));
    layer->addChild(panel);
    // Comes after setInnerPanel because it also gives the panel its width.
    layer->setViewSize(size);
    layer->autorelease();
    return layer;
}

bool VScrollLayer::init() {
    if (!CCLayer::init() || !initWithColor(ccColor4B{255, 255, 250, 0}, 0, 0))
        return false;
    setIsRelativeAnchorPoint(true);
    setIsTouchEnabled(true);
    return true;
}

void VScrollLayer::innerPanelDidScroll(double ratio) {
    if (delegate)
        delegate->innerPanelDidScroll(ratio);
}

void VScrollLayer::setInnerPanel(InnerPanel* panel) {
    // Retaining before releasing keeps the panel alive when the same one is set again.
    CC_SAFE_RETAIN(panel);
    CC_SAFE_RELEASE(m_innerPanel);
    m_innerPanel = panel;
}

const CCSize& VScrollLayer::getContentSizeInPixels() const {
    return m_innerPanel ? m_innerPanel->getContentSizeInPixels() : m_tContentSizeInPixels;
}

void VScrollLayer::setViewSize(const CCSize& size) {
    setSizeInPixels(this, size);
    // Hanging restarts at the top edge whatever the panel already holds, so set the view size
    // before adding items.
    m_nextY = size.height;
    if (m_innerPanel)
        setSizeInPixels(m_innerPanel, CCSize(size.width, m_innerPanel->getContentSizeInPixels().height));
    updateRange();
}

void VScrollLayer::updateRange() {
    const float panelHeight = m_innerPanel ? m_innerPanel->getContentSizeInPixels().height : 0.f;
    const float viewHeight = getViewSize().height;
    m_minY = 0;
    // The larger of the two heights keeps m_maxY from going negative: content shorter than the
    // view gives a range of 0 to 0.
    m_maxY = std::max(panelHeight, viewHeight) - viewHeight;
}

void VScrollLayer::addItem(CCNode* node) {
    if (node)
        addItemWithZOrderAndTag(node, node->getZOrder(), node->getTag());
}

// The node's height is read once, here, so it must have its final size before it is added. In a
// view 100 high, items of 60 and 70 land at y 40 and -30; the panel becomes 130 high and m_maxY
// 30, which lifts the second item's foot exactly to the view's bottom edge. Earlier items never
// need moving as the panel grows.
void VScrollLayer::addItemWithZOrderAndTag(CCNode* node, int z, int tag) {
    if (!node || !m_innerPanel)
        return;
    m_innerPanel->addChild(node, z, tag);
    const CCSize view = getViewSize();
    const float height = node->getContentSizeInPixels().height;
    m_nextY -= height;
    node->setAnchorPoint(CCPoint(0.5f, 0));
    node->setPositionInPixels(CCPoint(m_innerPanel->getContentSizeInPixels().width / 2, m_nextY));
    m_total += height;
    setSizeInPixels(m_innerPanel, CCSize(view.width, m_total < view.height ? view.height : m_total));
    updateRange();
}

void VScrollLayer::removeAllItems() {
    if (m_innerPanel)
        m_innerPanel->removeAllChildrenWithCleanup(true);
    // Only the hanging state is reset; the panel's size and the scroll range are recomputed when
    // the next item is added.
    m_total = 0;
    m_nextY = getViewSize().height;
}

void VScrollLayer::visit() {
    if (!getIsVisible())
        return;
    float x0, y0, x1, y1;
    // The box from the layer's own corners (not the content's size).
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCPoint first = convertToWorldSpace(CCPoint(0, 0));
    CCPoint second = convertToWorldSpace(CCPoint(m_tContentSize.width, m_tContentSize.height));
    x0 = first.x * scale;
    y0 = first.y * scale;
    x1 = second.x * scale;
    y1 = second.y * scale;
    // Stays in force until the function returns, so it covers the drawing of the children too.
    ScissorClip clip(x0, y0, x1, y1);
    CCLayerColor::visit();
}

void VScrollLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
}

void VScrollLayer::setFlingClock(CCClock* clock) {
    // Not owned: the clock's owner may be gone after the world reset.
    ccRegisterWorldPurge("VScrollLayer fling clock", kCCPurgeCommon, [] { g_flingClock = nullptr; });
    g_flingClock = clock;
}

CCClock* VScrollLayer::flingClock() {
    return g_flingClock;
}

int64_t VScrollLayer::nowMicroseconds() {
    cc_timeval now;
    CCClock* clock = g_flingClock ? g_flingClock : CCWallClock::sharedClock();
    if (!clock->now(&now))
        return 0;
    return now.tv_sec * 1000000 + now.tv_usec;
}

bool VScrollLayer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_downClock = m_flickClock = nowMicroseconds();
    const CCPoint p = convertTouchToNodeSpace(touch);
    const CCRect area(0, 20, m_tContentSize.width, m_tContentSize.height);
    if (!getIsVisible() || !CCRect::CCRectContainsPoint(area, p))
        return false;
    // Lets the finger catch a moving panel. This also drops a pending onFlingEnded, which belongs
    // to the stopped sequence.
    m_innerPanel->stopAllActions();
    m_startPanelY = m_innerPanel->getPositionInPixels().y;
    m_startY = m_currentY = CCDirector::sharedDirector()->convertToGL(touch->locationInView()).y;
    return true;
}

void VScrollLayer::ccTouchMoved(CCTouch* touch, CCEvent*) {
    const CCPoint gl = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    m_currentY = gl.y;
    // Placed from the values saved at touch down rather than step by step, so no error builds up:
    // down at 300 with the panel at 50, a finger now at 340 puts it at 90.
    m_innerPanel->setPositionInPixels(
        CCPoint(m_innerPanel->getPositionInPixels().x, m_currentY - m_startY + m_startPanelY));
    // The two points lie in different frames (GL and view); away from the
    // screen's middle band every move counts as a fast one.
    if (ccpDistance(gl, touch->previousLocationInView()) > 100)
        m_flickClock = nowMicroseconds();
}

void VScrollLayer::ccTouchEnded(CCTouch*, CCEvent*) {
    const float y = m_innerPanel->getPositionInPixels().y;
    // The range is tested before the distance dragged, so a panel caught beyond an end and let go
    // without moving still returns.
    if (y < m_minY) {
        snapTo(m_minY);
        return;
    }
    if (y > m_maxY) {
        snapTo(m_maxY);
        return;
    }
    const float dy = m_currentY - m_startY;
    if (std::fabs(dy) < 2)
        return;
    const int64_t now = nowMicroseconds();
    if ((now - m_flickClock) / 1000000.0 > 0.01)
        return;
    // At least 1 microsecond, so that the division below never meets zero.
    const double held = std::max<int64_t>(now - m_downClock, 1);
    // Adds the distance covered in 50 ms at the whole drag's average speed: 120 in 60 ms adds 100.
    // From y 150 with m_maxY 200 that makes 250, cut to 220; the overshoot of up to 20 is taken
    // back by onFlingEnded.
    const float target = std::clamp(float(y + dy / held * 50000), m_minY - 20, m_maxY + 20);
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // CCMoveTo works in points, hence the division by the content scale.
    m_innerPanel->runAction(CCSequence::actionOneTwo(
        CCEaseExponentialOut::actionWithAction(
            CCMoveTo::actionWithDuration(2.0f, CCPoint(0, target / scale))),
        CCCallFunc::actionWithTarget(this, callfunc_selector(VScrollLayer::onFlingEnded))));
}

void VScrollLayer::onFlingEnded() {
    const float y = m_innerPanel->getPositionInPixels().y;
    if (y < m_minY)
        snapTo(m_minY);
    else if (y > m_maxY)
        snapTo(m_maxY);
}

void VScrollLayer::snapTo(float bound) {
    m_innerPanel->stopAllActions();
    m_innerPanel->runAction(CCEaseExponentialOut::actionWithAction(
        CCMoveTo::actionWithDuration(0.66f, CCPoint(0, bound / CC_CONTENT_SCALE_FACTOR()))));
}

} // namespace Ui
