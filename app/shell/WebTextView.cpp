/*
 * Stacks a page's text runs as labels under one content node, clips them to the view's rectangle
 * and turns touches into scrolling or link taps. setRuns rebuilds the labels, the link list and
 * the scroll range together. A touch begins as a possible tap, becomes a drag once it moves too
 * far, and opens a link at its end if it is still a tap.
 */
#include "app/shell/WebTextView.h"

#include <algorithm>

#include "common/widgets/ScissorClip.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "services/PlatformServices.h"

namespace {

constexpr float kBlockGap = 6; // points between blocks
const ccColor3B kLinkColor = {90, 200, 255};

std::string trimBreaks(std::string text) {
    const size_t first = text.find_first_not_of('\n');
    // A text of nothing but breaks becomes empty, and setRuns then gives it no block and no gap.
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of('\n');
    return text.substr(first, last - first + 1);
}

} // namespace

WebTextView* WebTextView::create(const CCRect& rect, int touchPriority) {
    auto* view = new WebTextView();
    view->init();
    view->autorelease();
    view->m_touchPriority = touchPriority;
    view->setPosition(rect.origin);
    view->setContentSize(rect.size);
    view->m_content = CCNode::node();
    view->addChild(view->m_content);
    return view;
}

void WebTextView::setRuns(const std::vector<WebTextRun>& runs) {
    m_content->removeAllChildrenWithCleanup(true);
    // The list holds plain pointers to labels that the content node owns, so it has to be emptied
    // whenever they are removed.
    m_links.clear();
    const float width = getContentSize().width;
    // 24 pixels in points: at a content scale of 2 this is 12.
    const float font = 24.f / CC_CONTENT_SCALE_FACTOR();
    float y = 0; // downwards from the top
    for (const WebTextRun& run : runs) {
        const std::string text = trimBreaks(run.text);
        if (text.empty())
            continue;
        CCSize size = getTextSize(text, CCSize(width, 0), "Helvetica", static_cast<int>(font));
        size.width = width;
        size.height = std::max(size.height, 1.f);
        CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), size, 0, "Helvetica", font);
        if (!label)
            continue;
        label->setAnchorPoint(ccp(0, 1));
        label->setPosition(ccp(0, -y));
        if (!run.href.empty()) {
            label->setColor(kLinkColor);
            m_links.emplace_back(label, run.href);
        }
        m_content->addChild(label);
        y += size.height + kBlockGap;
    }
    // The gap after the last block does not count. Blocks 100 and 250 high leave y at 362, so a
    // view 300 high can scroll by 56; with no blocks the result is 0.
    m_overflow = std::max(0.f, y - kBlockGap - getContentSize().height);
    scrollTo(0);
}

void WebTextView::visit() {
    float x0, y0, x1, y1;
    ScissorClip::nodeBox(this, &x0, &y0, &x1, &y1);
    ScissorClip clip(x0, y0, x1, y1);
    CCLayer::visit();
}

void WebTextView::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
}

void WebTextView::onEnter() {
    CCLayer::onEnter();
    setIsTouchEnabled(true);
}

bool WebTextView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!getIsVisible())
        return false;
    const CCPoint local = convertTouchToNodeSpace(touch);
    const CCSize size = getContentSize();
    if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height)
        return false;
    m_start = m_last = local;
    m_tap = true;
    return true;
}

void WebTextView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    const CCPoint now = convertTouchToNodeSpace(touch);
    // Measured from where the touch began, so a slow drag counts too, and coming back does not
    // make it a tap again.
    if (ccpDistance(now, m_start) > kTapSlop)
        m_tap = false;
    scrollTo(m_scroll + now.y - m_last.y);
    m_last = now;
}

void WebTextView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!m_tap)
        return;
    m_tap = false;
    for (const auto& [label, href] : m_links) {
        // The label's own node space already includes the scroll, since the label moves with the
        // content node.
        const CCPoint local = label->convertTouchToNodeSpace(touch);
        const CCSize size = label->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height) {
            openUrl(href);
            return;
        }
    }
}

void WebTextView::scrollTo(float scroll) {
    m_scroll = std::clamp(scroll, 0.f, m_overflow);
    m_content->setPosition(ccp(0, getContentSize().height + m_scroll));
}
