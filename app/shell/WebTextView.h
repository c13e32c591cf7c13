#pragma once
// The desktop's web view: a page's text (WebPageText) in a clipped rectangle
// over the game, dragged up and down with a finger. Plain text and links are
// stacked blocks; a link is drawn in the link colour and a tap on it (a touch
// that ends on it without dragging) opens its URL through the platform
// services' URL opener. Nothing of the page runs and nothing is fetched.
//
// It takes every touch that begins inside it (above every screen's handlers),
// none outside. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "app/shell/WebPageText.h"
#include "engine/layers/CCLayer.h"

class CCLabelTTF;

class WebTextView : public CCLayer {
public:
    static constexpr float kTapSlop = 8; // points a tap may move and still be a tap

    // rect: scene points, origin bottom left. Autoreleased.
    static WebTextView* create(const CCRect& rect, int touchPriority);

    void setRuns(const std::vector<WebTextRun>& runs);
    float getScroll() const { return m_scroll; }
    // The link labels with their URLs, top to bottom.
    const std::vector<std::pair<CCLabelTTF*, std::string>>& getLinks() const { return m_links; }

    void visit() override;
    void registerWithTouchDispatcher() override;
    void onEnter() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

private:
    WebTextView() = default;
    void scrollTo(float scroll);

    int m_touchPriority = 0;
    CCNode* m_content = nullptr; // a child, holding the blocks
    std::vector<std::pair<CCLabelTTF*, std::string>> m_links;
    float m_overflow = 0, m_scroll = 0;
    CCPoint m_start, m_last;
    bool m_tap = false;
};
