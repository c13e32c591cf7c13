#pragma once
// The system notices: pages of HTML fragments from the notice server (not the
// game server: plain GET of "notice.php", plain JSON), one page at a time in
// the platform's web view over a panel, with previous, next and close.
//
// A full-screen layer its openers add over the game screen at z 9999 (the
// home page by itself when the login configuration allows, the menu page's
// notices row on request): showOverGame does both. While it is up it takes
// every touch, so nothing under it reacts.
//
// The notices come from the network and are never trusted: the web view
// draws them without running or fetching anything, and a link opens through
// the platform's URL opener only when the player taps it. A reply that is not a notice page (server
// down, too slow, not JSON, "results" missing) shows "No Notification"; the
// page numbers asked for and shown stay within the pages the server has.
//
// At most one request is pending: a new one cancels the one before, and the
// layer's end cancels it too, so a late reply never reaches it. The web view
// is shown while the layer is on the screen. Main thread only.
#include <cstddef>
#include <string>

#include "engine/layers/CCLayer.h"
#include "engine/support/CCGeometry.h"
#include "net/http/CurlSharedDelegate.h"

class CCMenu;
class CCMenuItemBT;
class CCSprite;
class SysNotificationCom;

class SysNotification : public CCLayer, public CurlHttpDelegate {
public:
    static constexpr int kZOrder = 9999;
    static constexpr int kTouchPriorityClose = -999;
    static constexpr int kTouchPriorityPages = -998;
    static constexpr int kTouchPriorityLayer = -900;

    // Autoreleased; null when the screen cannot be built.
    static SysNotification* create();
    // Opens the notices over the game screen (the navigator's game scene),
    // unless `forced` is false and the login configuration's "noShowNotice"
    // does not let them open by themselves. The layer, or null when nothing
    // opened.
    static SysNotification* showOverGame(bool forced);
    // The same over any node (at z 9999, position (0, 0)).
    static SysNotification* showOver(CCNode* parent);

    ~SysNotification() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

    void onPrevPage(CCObject* sender);
    void onNextPage(CCObject* sender);
    void onClose(CCObject* sender);
    void onReply(int tag, JSONNode& root) override;

    // The document built from a reply (the loading page before the first).
    static std::string pageHtml(const JSONNode& reply);
    // Notices joined into a page: a page of the server's holds a few.
    static constexpr size_t kMostResults = 50;
    static const char* loadingHtml();
    static const char* emptyHtml();

    const std::string& getHtml() const { return m_html; }
    int getCurrentPage() const { return m_currentPage; }
    int getPageCount() const { return m_pageCount; }
    bool isLoading() const { return m_pending != nullptr; }
    CCMenuItemBT* getPrevButton() const { return m_prev; }
    CCMenuItemBT* getNextButton() const { return m_next; }
    // The panel's rectangle in view points, origin top left (set on enter).
    const CCRect& getWebViewRect() const { return m_webRect; }

    CCSprite* getBackground() const { return m_background; }
    void setBackground(CCSprite* node);
    CCMenu* getPageMenu() const { return m_pageMenu; }
    void setPageMenu(CCMenu* node);
    CCMenu* getCloseMenu() const { return m_closeMenu; }
    void setCloseMenu(CCMenu* node);
    CCSprite* getPanel() const { return m_panel; }
    void setPanel(CCSprite* node);

private:
    SysNotification() = default;
    void requestPage(int page);
    void cancelPending();
    void setButtons(bool prev, bool next);

    std::string m_html;
    CCRect m_webRect;
    CCMenuItemBT* m_prev = nullptr; // children
    CCMenuItemBT* m_next = nullptr;
    CCSprite* m_background = nullptr; // retained
    CCMenu* m_pageMenu = nullptr;     // retained
    CCMenu* m_closeMenu = nullptr;    // retained
    CCSprite* m_panel = nullptr;      // retained
    int m_currentPage = 0;
    int m_pageCount = 0;
    SysNotificationCom* m_pending = nullptr; // in flight, not owned
    bool m_webViewShown = false;
};
