#pragma once
// The desktop's web view: a page in a clipped rectangle over the game,
// dragged up and down with a finger. The page is drawn as HTML (headings,
// colours, lists, pictures from the game's own files) into a picture by the
// page-drawing process (CCHtmlPainter), polled every frame while the view
// shows, so the game's frames go on meanwhile; a page that cannot be drawn so
// (refused, too slow, too large, or its process died) shows as its text
// (WebPageText), with one warning naming the page, a strip of lines a frame
// (WebTextStrips) so that no frame waits on the whole text. A tap on a link (a touch that ends on it without
// dragging) opens its URL through the platform services' URL opener, for
// http and https links only. Nothing of the page runs and nothing is
// fetched.
//
// It takes every touch that begins inside it (above every screen's handlers),
// none outside, unless something is drawn over it: a box, alert or pop-up
// opened while it shows comes after it in the scene, is drawn above it and
// takes the touches (the view lets them through to it). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/WebPageContent.h"
#include "app/shell/WebPageText.h"
#include "app/shell/WebTextStrips.h"
#include "engine/layers/CCLayer.h"

class WebView : public CCLayer {
public:
    static constexpr float kTapSlop = 8; // points a tap may move and still be a tap
    // Text and link colours of pages on the game's dark panels (the page's own
    // styles win).
    static const char* const kPageStyles;

    // rect: scene points, origin bottom left. Autoreleased.
    static WebView* create(const CCRect& rect, int touchPriority);

    // Shows the page (html) from the top once it is drawn; runs are its
    // text, shown when the HTML cannot be drawn.
    void showPage(const std::string& html, const std::vector<WebTextRun>& runs);
    // Whether the page is still being drawn (nothing shows yet).
    bool isDrawing() const { return m_drawing; }
    // Whether the page shown is drawn as HTML (false: as text, or not yet).
    bool showsHtml() const { return m_html; }
    // Whether the page's text is still being made into strips (a strip a frame).
    bool isLayingOutText() const { return m_text != nullptr; }
    // Ends the drawing process (when the game closes; the next page starts
    // a fresh one).
    static void endPainter();
    float getScroll() const { return m_scroll; }
    // The links that open, top to bottom.
    const std::vector<WebLink>& getLinks() const { return m_links; }
    // A link's rectangle on the screen as the page stands scrolled (world points).
    CCRect linkRectOnScreen(size_t index) const;
    // Whether a visible node is drawn after the view (over it), in its
    // parent or further up, or a message box is up.
    bool isCovered() const;

    void visit() override;
    void registerWithTouchDispatcher() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

private:
    WebView() = default;
    ~WebView() override;
    void startDrawing();
    // Shows the page as text, with one warning saying why unless the
    // painter told it already.
    void showText(const std::string& why, bool told = false);
    void setContent(CCNode* content, float height, const std::vector<WebLink>& links);
    // The next strip of the page's text; the scroll stays where it is.
    void addTextStrip();
    void scrollTo(float scroll);
    // A point of the view (node space) in page points.
    CCPoint toPage(const CCPoint& local) const;

    int m_touchPriority = 0;
    CCNode* m_content = nullptr; // a child: the page's picture or its text
    std::vector<WebLink> m_links;
    bool m_html = false;
    bool m_drawing = false;
    std::string m_page;
    std::vector<WebTextRun> m_runs;
    std::unique_ptr<WebTextStrips> m_text; // while its strips are being made
    float m_overflow = 0, m_scroll = 0;
    CCPoint m_start, m_last;
    bool m_tap = false;
};
