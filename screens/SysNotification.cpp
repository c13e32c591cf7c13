/*
 * Shows the server's notices page by page in a native web view laid over a panel of this
 * full-screen layer. init builds the nodes and asks for the first page, onEnter places the web
 * view, and onReply updates the page state, the buttons and the text. The text is kept in m_html,
 * so it does not matter whether the reply or the entry into the scene comes first. At most one
 * request is tracked at a time, in m_pending, and it is cancelled when another page is asked for
 * or the layer is destroyed.
 */
#include "screens/SysNotification.h"

#include <GLES/gl.h>

#include <algorithm>
#include <climits>

#include "common/SoundManager.h"
#include "common/pages/Navigator.h"
#include "common/widgets/Borders.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/com/SysNotificationCom.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {

constexpr float kButtonBottom = 30;
constexpr int kPageMenuZOrder = 1;
constexpr float kPanelGap = 10;

// Retains the new node before releasing the old one, so setting the same node again cannot destroy
// it in between. Passing null just lets go of the held node.
template <class T> void keep(T*& member, T* node) {
    if (node)
        node->retain();
    if (member)
        member->release();
    member = node;
}

float scaleFactor() {
    return CC_CONTENT_SCALE_FACTOR();
}

CCSprite* fileSprite(const char* name) {
    return CCSprite::spriteWithFile(getResourcePath(name).c_str());
}

} // namespace

const char* SysNotification::loadingHtml() {
    return "<html><body style='background-color:transparent;font-size:20;text-align:center;'>Data "
           "loading</body></html>";
}

const char* SysNotification::emptyHtml() {
    return "<html><body style='background-color:transparent; text-align:center;'>No "
           "Notification</body></html>";
}

SysNotification* SysNotification::create() {
    auto* layer = new SysNotification();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SysNotification* SysNotification::showOver(CCNode* parent) {
    if (!parent)
        return nullptr;
    SysNotification* layer = create();
    if (!layer) {
        CCLOGERROR("SysNotification: the notices could not be built");
        return nullptr;
    }
    layer->setPosition(CCPointZero);
    parent->addChild(layer, kZOrder);
    return layer;
}

// forced skips only the flag test; a game screen is needed either way, and null is returned
// without one.
SysNotification* SysNotification::showOverGame(bool forced) {
    // "noShowNotice" set to true is what lets the notices open by themselves.
    if (!forced && !TelCom::shared()->getNoShowNotice())
        return nullptr;
    CCNode* game = Navigator::exists() ? Navigator::shared()->getGameScene() : nullptr;
    if (!game) {
        CCLOGWARN("SysNotification: no game screen to open the notices over");
        return nullptr;
    }
    return showOver(game);
}

SysNotification::~SysNotification() {
    // The request was given this layer as its receiver, so it is withdrawn before the layer's
    // nodes are let go.
    cancelPending();
    // onExit clears the flag, so this removes the web view only when the layer goes without having
    // left the scene properly.
    if (m_webViewShown)
        removeWebView(1);
    setBackground(nullptr);
    setPageMenu(nullptr);
    setCloseMenu(nullptr);
    setPanel(nullptr);
}

// A missing background, button, panel, bar or close picture makes init fail, and create then
// deletes the layer. The border and the title text are optional and are simply left out.
bool SysNotification::init() {
    if (!CCLayer::init())
        return false;
    const float scale = scaleFactor();
    setAnchorPoint(CCPointZero);
    setPosition(CCPointZero);

    CCSprite* background = fileSprite("public_main_bg_big.jpg");
    if (!background)
        return false;
    background->setBlendFunc({GL_ONE, GL_ZERO});
    background->setAnchorPoint(CCPointZero);
    background->setPosition(CCPointZero);
    addChild(background);
    setBackground(background);
    const CCSize size = background->getContentSizeInPixels(); // W x H, design units

    // Gives null when the blue picture is missing, which init checks for both buttons together. A
    // missing gray picture does not stop the button from being made.
    auto pageButton = [&](const char* text, SEL_MenuHandler action) {
        CCSprite* normal = fileSprite("btn_300X84_blue.png");
        CCSprite* disabled = fileSprite("btn_300X84_gray.png");
        if (!normal)
            return static_cast<CCMenuItemBT*>(nullptr);
        return CCMenuItemBT::createWithSprite(normal, getLocalizedString(text).c_str(), this, action,
                                              30 / scale, -1, 1, disabled);
    };
    m_prev = pageButton("上一页", menu_selector(SysNotification::onPrevPage));
    m_next = pageButton("下一页", menu_selector(SysNotification::onNextPage));
    if (!m_prev || !m_next)
        return false;
    const CCSize button = m_prev->getContentSizeInPixels();
    // The free width is split into three equal gaps: left, middle and right. With a width of 640
    // and buttons 300 wide the gap is about 13.3, so the left button ends near 313.3 and the right
    // one starts near 326.7.
    const float gap = (size.width - 2 * button.width) / 3;
    m_prev->setAnchorPoint(ccp(1, 0));
    m_prev->setPositionInPixels(ccp(size.width / 2 - gap / 2, kButtonBottom));
    m_next->setAnchorPoint(ccp(0, 0));
    m_next->setPositionInPixels(ccp(size.width / 2 + gap / 2, kButtonBottom));
    CCMenu* pages = CCMenu::menuWithItem(m_prev);
    pages->addChild(m_next);
    pages->setPosition(CCPointZero);
    // In front of the frame: the buttons' outer ends reach over its side rails,
    // which pass behind them instead of cutting into them.
    background->addChild(pages, kPageMenuZOrder);
    setPageMenu(pages);

    CCSprite* panel = fileSprite("system_notifi_bg.png");
    if (!panel)
        return false;
    panel->setAnchorPoint(ccp(0.5f, 0));
    // The panel stands on top of the button row: with buttons 84 high its bottom edge is at 84 +
    // 30 + 10 = 124.
    panel->setPositionInPixels(ccp(size.width / 2, button.height + kButtonBottom + kPanelGap));
    background->addChild(panel);
    setPanel(panel);

    if (Borders* borders = Borders::create(size.width, size.height)) {
        borders->setAnchorPoint(CCPointZero);
        borders->setPosition(CCPointZero);
        background->addChild(borders);
    }

    CCSprite* bar = fileSprite("public_title_bg_full.png");
    if (!bar)
        return false;
    bar->setAnchorPoint(ccp(0, 1));
    bar->setPositionInPixels(ccp(0, size.height));
    background->addChild(bar);
    const CCSize barSize = bar->getContentSizeInPixels();
    if (CCLabelTTF* title = CCLabelTTF::labelWithString(getLocalizedString("系统通知").c_str(),
                                                        "Helvetica-Bold", 40 / scale)) {
        title->setAnchorPoint(ccp(0.5f, 0.35f));
        title->setPositionInPixels(ccp(barSize.width / 2, barSize.height / 2));
        bar->addChild(title);
    }
    CCMenuItemImage* close = CCMenuItemImage::itemFromNormalImage(
        getResourcePath("delete_icon.png").c_str(), nullptr, this, menu_selector(SysNotification::onClose));
    if (!close)
        return false;
    const CCSize closeSize = close->getContentSizeInPixels();
    close->setAnchorPoint(ccp(0.5f, 0.5f));
    // The anchor is the button's centre, so half its size is taken off to make it touch the bar's
    // right and top edges.
    close->setPositionInPixels(
        ccp(barSize.width - closeSize.width / 2, barSize.height - closeSize.height / 2));
    CCMenu* closeMenu = CCMenu::menuWithItem(close);
    closeMenu->setPosition(CCPointZero);
    bar->addChild(closeMenu);
    setCloseMenu(closeMenu);

    // Both buttons stay off until a reply tells how many pages there are.
    setButtons(false, false);
    requestPage(0);
    return true;
}

void SysNotification::onEnter() {
    CCLayer::onEnter();
    // The panel's box on screen, its top left corner in the view's points.
    const CCSize size = m_panel->getContentSize();
    const CCPoint lowerLeft = m_panel->convertToWorldSpace(CCPointZero);
    const CCPoint upperRight = m_panel->convertToWorldSpace(ccp(size.width, size.height));
    // World coordinates grow upwards and the view's grow downwards, hence the left x paired with
    // the upper y. In an upright view 480 high, a panel from (20, 124) to (300, 424) gives a
    // rectangle at (20, 56) of 280 x 300.
    const CCPoint topLeft = CCDirector::sharedDirector()->convertToUI(ccp(lowerLeft.x, upperRight.y));
    m_webRect = CCRect(topLeft.x, topLeft.y, upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y);
    showWebView(m_webRect.origin.x, m_webRect.origin.y, m_webRect.size.width, m_webRect.size.height);
    m_webViewShown = true;
    // A reply that came before the layer entered has already filled m_html, and its notices are
    // shown at once; otherwise the loading text stands in.
    if (m_html.empty())
        m_html = loadingHtml();
    loadHtmlPage(m_html);
    // Has to follow CCLayer::onEnter, in which the child menus enter and register themselves, so
    // that the priorities set here are the ones that remain.
    registerWithTouchDispatcher();
}

// Takes the layer and both menus off the dispatcher so that no touch reaches them outside the
// scene. The native web view is not a node and would stay on screen if it were not removed here as
// well.
void SysNotification::onExit() {
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    dispatcher->removeDelegate(this);
    dispatcher->removeDelegate(m_pageMenu);
    dispatcher->removeDelegate(m_closeMenu);
    if (m_webViewShown) {
        removeWebView(1);
        m_webViewShown = false;
    }
    CCLayer::onExit();
}

// Removing each delegate first keeps a repeated call from registering it twice. The layer claims
// every touch, so the menus' priorities must have them asked before it.
void SysNotification::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    dispatcher->removeDelegate(m_closeMenu);
    dispatcher->removeDelegate(m_pageMenu);
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(m_closeMenu, kTouchPriorityClose, true);
    dispatcher->addTargetedDelegate(m_pageMenu, kTouchPriorityPages, true);
    dispatcher->addTargetedDelegate(this, kTouchPriorityLayer, true);
}

// Claiming every touch, together with the swallowing registration, keeps taps from reaching
// delegates that are asked after this layer.
bool SysNotification::ccTouchBegan(CCTouch*, CCEvent*) {
    return true;
}

void SysNotification::setButtons(bool prev, bool next) {
    m_prev->setIsEnabled(prev);
    m_next->setIsEnabled(next);
}

void SysNotification::cancelPending() {
    if (!m_pending)
        return;
    TelCom::shared()->removeRequest(m_pending);
    m_pending = nullptr;
}

// Dropping the running request first keeps a late reply for another page from replacing the one
// now wanted. With 5 pages known, page 5 becomes 4 and -1 becomes 0. While m_pageCount is 0 the
// count is unknown and only the lower bound applies.
void SysNotification::requestPage(int page) {
    cancelPending();
    // Never ask for a page the server has not got.
    page = std::max(0, m_pageCount > 0 ? std::min(page, m_pageCount - 1) : page);
    m_pending = SysNotificationCom::create(page, this);
}

void SysNotification::onPrevPage(CCObject*) {
    SoundManager::instance()->playEffect4();
    requestPage(m_currentPage - 1);
    // m_currentPage moves only when the reply arrives, so the buttons are turned off to prevent
    // further taps that would count from the old page. onReply sets them again.
    setButtons(false, false);
}

void SysNotification::onNextPage(CCObject*) {
    SoundManager::instance()->playEffect4();
    requestPage(m_currentPage + 1);
    setButtons(false, false);
}

void SysNotification::onClose(CCObject*) {
    SoundManager::instance()->playEffect4();
    // The parent may hold the last reference, so nothing after this call may touch the layer.
    removeFromParentAndCleanup(true);
}

std::string SysNotification::pageHtml(const JSONNode& reply) {
    const long long pages = replyInt(reply.find("pages"), "notice pages", 0, 0, INT_MAX);
    const JSONNode results = reply.find("results");
    if (pages < 1 || !results.isArray())
        return emptyHtml();
    std::string html = "<html><body style='background-color:transparent;width:100%;margin:auto 0px;'>";
    // Stays true until a text has been added. It thus keeps a rule from being put before the first
    // notice, and at the end tells that no entry was a string, in which case the empty page is
    // shown.
    bool first = true;
    for (JSONNode text : ReplyList(results, "notice results", kMostResults)) {
        if (!text.isString())
            continue;
        if (!first)
            html +=
                "<hr style='border-color: #929292; margin-top: 0; width:100%; box-shadow: 0 1px 1px white;'>";
        html += text.asString();
        first = false;
    }
    if (first)
        return emptyHtml();
    return html + "</body></html>";
}

void SysNotification::onReply(int, JSONNode& root) {
    // The request has been answered, so the pointer is cleared without a removal; cancelPending
    // must not act on it later.
    m_pending = nullptr;
    const long long pages = replyInt(root.find("pages"), "notice pages", 0, 0, INT_MAX);
    if (pages >= 1) {
        // A page number outside the server's pages shows as the nearest one.
        m_pageCount = static_cast<int>(std::min<long long>(pages, 1 << 20));
        // The count is capped at 1 << 20 (1048576) and is at least 1 here, so the upper bound
        // m_pageCount - 1 is never negative.
        m_currentPage = static_cast<int>(replyInt(root.find("page"), "notice page", 0, 0, m_pageCount - 1));
        // Of 3 pages, page 0 enables only the next button, page 1 both and page 2 only the
        // previous one. A single page enables neither.
        setButtons(m_currentPage > 0, m_currentPage < m_pageCount - 1);
    } else {
        m_pageCount = 0;
        m_currentPage = 0;
        setButtons(false, false);
    }
    m_html = pageHtml(root);
    // m_html is kept besides being loaded, because onEnter loads it again whenever the layer
    // enters the scene.
    loadHtmlPage(m_html);
}

// This setter and the three below hold a reference of the layer's own, so the nodes outlive their
// removal from the parent until the destructor passes null.
void SysNotification::setBackground(CCSprite* node) {
    keep(m_background, node);
}

void SysNotification::setPageMenu(CCMenu* node) {
    keep(m_pageMenu, node);
}

void SysNotification::setCloseMenu(CCMenu* node) {
    keep(m_closeMenu, node);
}

void SysNotification::setPanel(CCSprite* node) {
    keep(m_panel, node);
}
