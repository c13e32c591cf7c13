#include "app/shell/WebView.h"

#include <algorithm>
#include <iterator>

#include "app/shell/WebPageContent.h"
#include "common/widgets/ScissorClip.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/support/CCArray.h"
#include "engine/platform/html/CCHtmlPage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/support/Utf8Text.h"
#include "net/resources/ResourceUpdate.h"
#include "services/PlatformServices.h"

namespace {

// How a page is named in the log: the start of its text.
std::string pageName(const std::vector<WebTextRun>& runs) {
    std::string text = runsToText(runs);
    text = text.substr(0, text.find('\n'));
    constexpr size_t kLongest = 40;
    if (text.size() > kLongest)
        text = std::string(utf8Prefix(text, kLongest)) + "...";
    return text;
}

} // namespace

const char* const WebView::kPageStyles = "html { color: #ffffff; } a[href] { color: #5ac8ff; }";

WebView* WebView::create(const CCRect& rect, int touchPriority) {
    auto* view = new WebView();
    view->init();
    view->autorelease();
    view->m_touchPriority = touchPriority;
    view->setPosition(rect.origin);
    view->setContentSize(rect.size);
    view->setContent(CCNode::node(), 0, {});
    return view;
}

void WebView::showPage(const std::string& html, const std::vector<WebTextRun>& runs) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const CCSize size = getContentSize();
    CCHtmlPageOptions options;
    options.width = static_cast<int>(size.width);
    options.viewHeight = static_cast<int>(size.height);
    options.scale = scale;
    options.defaultStyles = kPageStyles;
    // Pictures only from the game's own files.
    options.imagePath = [](const std::string& src) { return getResourcePath(src); };
    CCHtmlPicture picture;
    std::string why;
    if (ccRenderHtmlPage(html, options, picture, &why)) {
        std::vector<WebLink> links;
        std::copy_if(picture.links.begin(), picture.links.end(), std::back_inserter(links),
                     [](const WebLink& link) { return isWebLink(link.href); });
        setContent(webPictureContent(picture, scale), static_cast<float>(picture.height) / scale, links);
        m_html = true;
        return;
    }
    CCLOGWARN("web view: the page \"%s\" is shown as text: %s", pageName(runs).c_str(), why.c_str());
    float height = 0;
    std::vector<WebLink> links;
    CCNode* content = webTextContent(runs, size.width, &height, &links);
    setContent(content, height, links);
    m_html = false;
}

void WebView::setContent(CCNode* content, float height, const std::vector<WebLink>& links) {
    if (m_content)
        removeChild(m_content, true);
    m_content = content;
    addChild(m_content);
    m_links = links;
    m_overflow = std::max(0.f, height - getContentSize().height);
    scrollTo(0);
}

CCPoint WebView::toPage(const CCPoint& local) const {
    return ccp(local.x, getContentSize().height - local.y + m_scroll);
}

CCRect WebView::linkRectOnScreen(size_t index) const {
    const CCRect& rect = m_links.at(index).rect;
    const float top = getContentSize().height + m_scroll - rect.origin.y;
    auto* self = const_cast<WebView*>(this);
    const CCPoint low = self->convertToWorldSpace(ccp(rect.origin.x, top - rect.size.height));
    const CCPoint high = self->convertToWorldSpace(ccp(rect.origin.x + rect.size.width, top));
    return CCRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

void WebView::visit() {
    float x0, y0, x1, y1;
    ScissorClip::nodeBox(this, &x0, &y0, &x1, &y1);
    ScissorClip clip(x0, y0, x1, y1);
    CCLayer::visit();
}

void WebView::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
}

void WebView::onEnter() {
    CCLayer::onEnter();
    setIsTouchEnabled(true);
}

bool WebView::isCovered() const {
    if (CCMessageBoxLayer::getShownCount() > 0)
        return true;
    for (const CCNode* node = this; node->getParent(); node = node->getParent()) {
        CCArray* siblings = node->getParent()->getChildren();
        const unsigned int at = siblings->indexOfObject(node);
        if (at == CCArray::kNotFound)
            continue;
        for (unsigned int i = at + 1; i < siblings->count(); ++i)
            if (static_cast<CCNode*>(siblings->objectAtIndex(i))->getIsVisible())
                return true;
    }
    return false;
}

bool WebView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!getIsVisible() || isCovered())
        return false;
    const CCPoint local = convertTouchToNodeSpace(touch);
    const CCSize size = getContentSize();
    if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height)
        return false;
    m_start = m_last = local;
    m_tap = true;
    return true;
}

void WebView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    const CCPoint now = convertTouchToNodeSpace(touch);
    if (ccpDistance(now, m_start) > kTapSlop)
        m_tap = false;
    scrollTo(m_scroll + now.y - m_last.y);
    m_last = now;
}

void WebView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!m_tap)
        return;
    m_tap = false;
    const CCPoint at = toPage(convertTouchToNodeSpace(touch));
    for (const WebLink& link : m_links) {
        if (CCRect::CCRectContainsPoint(link.rect, at)) {
            openUrl(link.href);
            return;
        }
    }
}

void WebView::scrollTo(float scroll) {
    m_scroll = std::clamp(scroll, 0.f, m_overflow);
    m_content->setPosition(ccp(0, getContentSize().height + m_scroll));
}
