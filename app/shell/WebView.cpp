/*
 * Shows a page either as a picture from the shared painter or, failing that, as text strips added
 * over several frames. showPage stores the page and starts the painter; update polls it and then
 * sets the picture or falls back to showText. While m_text exists, update adds strips instead of
 * polling. The views share one painter, and s_drawing says whose page it works on, so a view
 * compares it with itself before using a result. Links are kept in page points, measured down from
 * the page's top, whatever the scroll.
 */
#include "app/shell/WebView.h"

#include <algorithm>
#include <iterator>

#include "app/shell/WebPageContent.h"
#include "common/widgets/ScissorClip.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCDownloadedResources.h"
#include "engine/platform/html/CCHtmlPage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/resources/ResourceUpdate.h"
#include "services/PlatformServices.h"

namespace {

// How a page is named in the log: the start of its first line, as every
// outside text reaches the log (a notice's text may hold a carriage return
// or an escape sequence).
std::string pageName(const std::vector<WebTextRun>& runs) {
    const std::string text = runsToText(runs);
    constexpr size_t kLongest = 40;
    // Without a line break find returns npos, and substr then takes the whole text.
    return ccLogText(std::string_view(text).substr(0, text.find('\n')), kLongest);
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

namespace {

// One drawing process for every page the views show, one page at a time.
CCHtmlPainter& painter() {
    static CCHtmlPainter shared;
    return shared;
}
// The view whose page the painter draws now, or null.
WebView* s_drawing = nullptr;

} // namespace

// The view being drawn keeps its m_drawing set. Its next update finds that s_drawing is no longer
// itself and stops polling, and its next onEnter starts the page again.
void WebView::endPainter() {
    painter().stop();
    s_drawing = nullptr;
}

WebView::~WebView() {
    if (s_drawing == this)
        endPainter();
}

void WebView::showPage(const std::string& html, const std::vector<WebTextRun>& runs) {
    // Both are copied because they are needed after this call: the page when onEnter has to start
    // drawing again, the runs when drawing fails.
    m_page = html;
    m_runs = runs;
    // Strips left from the page before would otherwise go on being added, since update looks at
    // m_text first.
    m_text.reset();
    // Nothing shows while it is drawn; the view scrolls and closes meanwhile.
    setContent(CCNode::node(), 0, {});
    m_html = false;
    if (html.size() > kCCHtmlMaxPageBytes) {
        showText("the page is longer than " + std::to_string(kCCHtmlMaxPageBytes) + " bytes");
        return;
    }
    startDrawing();
}

void WebView::startDrawing() {
    const CCSize size = getContentSize();
    CCHtmlPaintRequest request;
    request.page = m_page;
    request.width = static_cast<int>(size.width);
    request.viewHeight = static_cast<int>(size.height);
    request.scale = CC_CONTENT_SCALE_FACTOR();
    request.defaultStyles = kPageStyles;
    // Pictures only from the game's own files.
    request.pictureFolders = {CCDownloadedResources::folder(), getBundleDir()};
    // The view that loses the painter stops polling at its next update.
    if (s_drawing && s_drawing != this)
        s_drawing->m_drawing = false;
    s_drawing = this;
    m_drawing = true;
    painter().start(request);
    // A view that is not on the scene yet is scheduled by onEnter instead.
    if (getIsRunning())
        scheduleUpdate();
}

void WebView::update(float dt) {
    if (m_text) {
        addTextStrip();
        return;
    }
    if (!m_drawing || s_drawing != this) {
        unscheduleUpdate();
        return;
    }
    const CCHtmlPainter::State state = painter().poll(dt);
    if (state == CCHtmlPainter::State::Drawing)
        return;
    // State is cleared and the update unscheduled before the result is used. showText may schedule
    // the update again for further strips, and unscheduling after it would stop the text at its
    // first strip.
    m_drawing = false;
    s_drawing = nullptr;
    unscheduleUpdate();
    if (state == CCHtmlPainter::State::Done && painter().answer().drawn) {
        const CCHtmlPaintAnswer& answer = painter().answer();
        const float scale = CC_CONTENT_SCALE_FACTOR();
        CCHtmlPicture picture;
        picture.width = answer.width;
        picture.height = answer.height;
        // The picture gets its own copy of the pixels, so it does not depend on the painter
        // keeping its answer.
        picture.pixels.reset(new unsigned char[answer.pixels.size()]);
        std::copy(answer.pixels.begin(), answer.pixels.end(), picture.pixels.get());
        std::vector<WebLink> links;
        for (const CCHtmlPaintLink& link : answer.links)
            if (isWebLink(link.href))
                links.push_back({link.rect, link.href});
        // The height goes from pixels to points: a picture 1200 pixels high at scale 2 is 600
        // points, which leaves 300 to scroll in a view 300 high.
        setContent(webPictureContent(picture, scale), static_cast<float>(picture.height) / scale, links);
        m_html = true;
        return;
    }
    if (state == CCHtmlPainter::State::Done)
        showText(painter().answer().why);
    else
        showText(painter().failure(), painter().failureTold());
}

void WebView::showText(const std::string& why, bool told) {
    if (!told)
        CCLOGWARN("web view: the page \"%s\" is shown as text: %s", pageName(m_runs).c_str(),
                  ccLogText(why).c_str());
    m_text = std::make_unique<WebTextStrips>(m_runs, getContentSize().width);
    setContent(CCNode::node(), 0, {});
    m_html = false;
    // The first strip is made at once. If it completes the text, addTextStrip drops m_text, which
    // is why m_text is tested again before scheduling.
    addTextStrip();
    if (m_text && getIsRunning())
        scheduleUpdate();
}

void WebView::addTextStrip() {
    m_text->addNext(m_content);
    // Links and scroll range are taken anew after each strip, so the part already made can be
    // scrolled and tapped while the rest is still to come.
    m_links = m_text->links();
    m_overflow = std::max(0.f, m_text->height() - getContentSize().height);
    scrollTo(m_scroll);
    if (m_text->done()) {
        m_text.reset();
        unscheduleUpdate();
    }
}

// Takes the place of whatever was shown and goes back to the top. The height is in points; callers
// pass 0 for a node that is still empty. The new node has to be set before scrollTo, which
// positions it.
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
    // Turns y upwards from the view's bottom into y downwards from the page's top. In a view 300
    // high scrolled by 50, a touch at y 290 is 300 - 290 + 50 = 60 points down the page.
    return ccp(local.x, getContentSize().height - local.y + m_scroll);
}

CCRect WebView::linkRectOnScreen(size_t index) const {
    const CCRect& rect = m_links.at(index).rect;
    // The reverse of toPage: a link 60 points down the page, in that same view, has its top edge
    // at 300 + 50 - 60 = 290. An index out of range throws at the line above.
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

// A page whose drawing was dropped starts over, while a half-made text goes on from its next
// strip, because m_text outlives leaving the scene.
void WebView::onEnter() {
    CCLayer::onEnter();
    setIsTouchEnabled(true);
    if (m_drawing && s_drawing != this)
        startDrawing(); // dropped while off the scene, or by another view's page
    else if (m_drawing || m_text)
        scheduleUpdate();
}

void WebView::onExit() {
    // Off the scene nothing polls the page: it is dropped, its process ended,
    // and drawn again if the view comes back.
    if (m_drawing && s_drawing == this)
        endPainter();
    CCLayer::onExit();
}

bool WebView::isCovered() const {
    if (CCMessageBoxLayer::getShownCount() > 0)
        return true;
    // Climbs to the root and at each level looks at the siblings that come later in the child
    // list. Position is not compared, so a visible later sibling counts even where it does not
    // overlap the view.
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
    // Refusing the touch here lets it go on to what lies above. Coverage is checked at the start
    // of a touch and not again while it moves.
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
    // A finger moving up raises the scroll. The view's own node space stays put while the content
    // moves, so the difference is the finger's movement alone.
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
    // m_overflow is kept at 0 or more wherever it is set, which clamp needs. At scroll 0 the
    // page's top meets the view's top, and a larger scroll lifts the content.
    m_scroll = std::clamp(scroll, 0.f, m_overflow);
    m_content->setPosition(ccp(0, getContentSize().height + m_scroll));
}
