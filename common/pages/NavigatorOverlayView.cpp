/*
 * Lays a dimming layer over a page and runs its way in and out. Creation stores the page, builds
 * the colour layer, content node and touch blocker, and then lets the subclass fill the content.
 * Showing and hiding each start a fade that ends in a hook, while the content's children move with
 * staggered durations. The base hook after hiding removes the overlay from its parent.
 */
#include "common/pages/NavigatorOverlayView.h"

#include "common/pages/NavigatorView.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"

NavigatorOverlayView* NavigatorOverlayView::create(NavigatorView* page) {
    auto* overlay = new NavigatorOverlayView();
    if (!overlay->initWithView(page)) {
        delete overlay;
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool NavigatorOverlayView::initWithView(NavigatorView* page) {
    // Must come before initWithColor, which runs buildContent, where a subclass may ask for the
    // page. The content size is set only afterwards.
    m_page = page;
    if (!initWithColor(ccc4(0, 0, 0, 0)))
        return false;
    float scale = CC_CONTENT_SCALE_FACTOR();
    CCSize pageSize =
        page ? page->getPageSize() : CCSize(NavigatorView::kPageWidth, NavigatorView::kPageHeight);
    setContentSize(CCSize(pageSize.width / scale, (pageSize.height + 100) / scale));
    setAnchorPoint(CCPoint(0, 0));
    return true;
}

bool NavigatorOverlayView::initWithColor(const ccColor4B& color) {
    if (!CCLayerColor::initWithColor(color))
        return false;
    m_contentNode = CCNode::node();
    addChild(m_contentNode);
    SwallowTouchesLayer* blocker = SwallowTouchesLayer::create();
    blocker->setPriority(kBlockerPriority);
    addChild(blocker);
    buildContent();
    return true;
}

void NavigatorOverlayView::didHide() {
    removeFromParentAndCleanup(true);
}

void NavigatorOverlayView::addContentNode(CCNode* node, float y) {
    if (!node)
        return;
    node->setPositionInPixels(640, y);
    m_contentNode->addChild(node);
}

void NavigatorOverlayView::show() {
    // Having a parent counts as being shown, so a second show does nothing, even while a hide is
    // still running.
    if (!m_page || getParent())
        return;
    m_hiding = false;
    m_page->getFixedLayer()->addChild(this, kNavigatorOverlayTag, kNavigatorOverlayTag);
    slideContentIn();
}

void NavigatorOverlayView::hide() {
    // A page closes its overlays on every hide: one already leaving keeps going.
    if (m_hiding)
        return;
    m_hiding = true;
    slideContentOut();
}

void NavigatorOverlayView::slideContentIn() {
    stopAllActions();
    runAction(CCSequence::actionOneTwo(
        CCFadeTo::actionWithDuration(kSlideDuration, 190),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorOverlayView::didShow))));
    CCArray* children = m_contentNode->getChildren();
    if (!children)
        return;
    unsigned n = children->count();
    for (unsigned i = 0; i < n; ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        child->stopAllActions();
        // The durations are staggered: three children take 0.04, 0.08 and 0.12 s, so the last
        // arrives as the fade ends.
        child->runAction(CCMoveTo::actionWithDuration(float(i + 1) * kSlideDuration / float(n),
                                                      CCPoint(0, child->getPosition().y)));
    }
}

void NavigatorOverlayView::slideContentOut() {
    // Also drops a pending didShow when the overlay is hidden before its fade in has finished.
    stopAllActions();
    runAction(CCSequence::actionOneTwo(
        CCFadeTo::actionWithDuration(kSlideDuration, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorOverlayView::didHide))));
    CCArray* children = m_contentNode->getChildren();
    if (!children)
        return;
    unsigned n = children->count();
    // Move actions work in points while addContentNode places in pixels; at scale 2 this is 320.
    float offRight = 640 / CC_CONTENT_SCALE_FACTOR();
    for (unsigned i = 0; i < n; ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        child->stopAllActions();
        child->runAction(CCMoveTo::actionWithDuration(float(n - i) * kSlideDuration / float(n),
                                                      CCPoint(offRight, child->getPosition().y)));
    }
}

void NavigatorOverlayView::onEnter() {
    CCLayerColor::onEnter();
    const CCSize& size = getContentSizeInPixels();
    // Taking off the extra 100 puts the origin at the page's top centre, so content y values below
    // the edge are negative and x 0 is the middle.
    m_contentNode->setPositionInPixels(size.width / 2, size.height - 100);
}

void NavigatorOverlayView::onExit() {
    viewWillExit();
    CCLayerColor::onExit();
}
