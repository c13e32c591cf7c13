/*
 * Answers the game's platform requests with local means: overlay panels, sprites, files on disk
 * and the desktop's opener and clipboard. One shared instance holds the state between calls. A
 * share stores its tag, text, node and delegate there and passes the login step; then it either
 * opens the compose panel or posts at once and reports through finishShare. The compose panel and
 * the arrow hang on the director's notification node, while the web view goes on the running scene
 * if there is one. The shell registers its own purge when it is created, which unhooks it and
 * drops what it still holds.
 */
#include "app/shell/DesktopShell.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/platform/DesktopClipboard.h"
#include "app/platform/DesktopUrlOpener.h"
#include "app/platform/GuideArrow.h"
#include "app/shell/WebView.h"
#include "services/PlatformServices.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/misc/CCRenderTexture.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCFramePNG.h"
#include "engine/platform/CCGLView.h"
#include "engine/platform/CCMessageBox.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchTargets.h"
#include "net/config/GameConfig.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/GameLogs.h"

namespace fs = std::filesystem;

namespace {

DesktopShell* s_shell = nullptr;
// Above every screen's touch handlers: the panels take their own clicks first.
constexpr int kPanelTouchPriority = INT_MIN + 16;

// The node everything over the game hangs on: the director's notification node,
// drawn after every scene.
CCNode* overlay() {
    // The director's slot is the only record of this node, so nothing here can keep a stale
    // pointer to it.
    CCDirector* director = CCDirector::sharedDirector();
    CCNode* node = director->getNotificationNode();
    if (!node) {
        node = CCNode::node();
        node->onEnter(); // running, so its children's touches and actions run
        director->setNotificationNode(node);
    }
    return node;
}

// The children go first, with cleanup, so their actions and touch handling end with them. The
// onExit then balances the manual onEnter made in overlay(), as this node has no parent to pass it
// on.
void dropOverlay() {
    CCDirector* director = CCDirector::sharedDirector();
    if (CCNode* node = director->getNotificationNode()) {
        node->removeAllChildrenWithCleanup(true);
        node->onExit();
        director->setNotificationNode(nullptr);
    }
}

// Works in the node's own space, so its position and scale are already accounted for. The right
// and top edges are outside: with a width of 150, x = 149.9 hits and x = 150 misses. A null or
// invisible node is not hit.
bool inside(CCNode* node, CCTouch* touch) {
    if (!node || !node->getIsVisible())
        return false;
    CCPoint local = node->convertTouchToNodeSpace(touch);
    CCSize size = node->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height;
}

// The compose panel: a dimmed screen with the share text and two buttons. It
// claims every touch while it is up, so the game below gets none.
class ComposePanel : public CCLayerColor, public CCTouchTargets {
public:
    // A failed init deletes the panel and gives null. A good one is autoreleased, so a caller that
    // wants to keep it has to retain it.
    static ComposePanel* create(const std::string& text) {
        auto* panel = new ComposePanel();
        if (!panel->initWithText(text)) {
            delete panel;
            return nullptr;
        }
        panel->autorelease();
        return panel;
    }
    bool initWithText(const std::string& text) {
        if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, 160)))
            return false;
        const CCSize win = CCDirector::sharedDirector()->getWinSize();
        // Dividing by the content scale keeps the size in pixels: at scale 2 the font is 15
        // points, which again covers 30 pixels.
        const float font = 30.f / CC_CONTENT_SCALE_FACTOR();
        CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
        if (!panel)
            return false;
        panel->setPosition(ccp(win.width / 2, win.height / 2));
        addChild(panel);
        // The children are placed in the panel's own space, counted from its bottom-left corner,
        // so their positions are fractions of this size and not of the window.
        const CCSize size = panel->getContentSize();
        CCLabelTTF* title =
            CCLabelTTF::labelWithString(getLocalizedString("分享到新浪微博").c_str(), "Helvetica-Bold", font);
        title->setPosition(ccp(size.width / 2, size.height * 0.88f));
        panel->addChild(title);
        CCLabelTTF* body = CCLabelTTF::labelWithString(
            text.c_str(), CCSize(size.width * 0.84f, size.height * 0.5f), 0, "Helvetica", font * 0.75f);
        if (body) {
            body->setPosition(ccp(size.width / 2, size.height * 0.55f));
            panel->addChild(body);
        }
        m_pSend = button(panel, "发送", ccp(size.width * 0.3f, size.height * 0.14f));
        m_pCancel = button(panel, "取消", ccp(size.width * 0.7f, size.height * 0.14f));
        // The panel claims all touches and closes only through its buttons, so it is not created
        // unless both exist.
        return m_pSend && m_pCancel;
    }
    // The last argument makes the dispatcher swallow a claimed touch. As ccTouchBegan claims each
    // one, handlers with a higher priority number see nothing while the panel is up.
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kPanelTouchPriority, true);
    }
    void onEnter() override {
        CCLayerColor::onEnter();
        // A layer that is already running registers with the dispatcher as soon as touches are
        // enabled, so this comes after the base onEnter.
        setIsTouchEnabled(true);
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return true; }
    // Goes by where the touch ends, not where it began; lifting outside both buttons leaves the
    // panel open. Either handler closes this panel, so no member is used after the call.
    void ccTouchEnded(CCTouch* touch, CCEvent*) override {
        CCNode* button = touchTargetFor(touch);
        if (button && button == m_pSend)
            DesktopShell::shared()->onComposeSend(this);
        else if (button)
            DesktopShell::shared()->onComposeCancel(this);
    }
    std::vector<CCNode*> touchTargets() override { return {m_pSend, m_pCancel}; }
    CCNode* touchTargetFor(CCTouch* touch) override {
        for (CCNode* button : touchTargets())
            if (inside(button, touch))
                return button;
        return nullptr;
    }

private:
    // The sprite belongs to the panel it is added to. The pointer handed back is borrowed and
    // lasts only as long as that panel keeps its children.
    CCSprite* button(CCNode* panel, const char* text, const CCPoint& at) {
        CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath("btn_150X70_blue.png").c_str());
        if (!sprite)
            return nullptr;
        sprite->setPosition(at);
        panel->addChild(sprite);
        CCLabelTTF* label = CCLabelTTF::labelWithString(getLocalizedString(text).c_str(), "Helvetica-Bold",
                                                        26.f / CC_CONTENT_SCALE_FACTOR());
        const CCSize size = sprite->getContentSize();
        label->setPosition(ccp(size.width / 2, size.height / 2));
        sprite->addChild(label);
        return sprite;
    }
    CCSprite* m_pSend = nullptr;   // a child
    CCSprite* m_pCancel = nullptr; // a child
};

// The count is padded to three digits but may grow beyond them: "post", 7 and ".txt" give
// post-007.txt, and 1000 gives post-1000.txt. A name over 63 characters would be cut to fit the
// buffer.
std::string uniqueName(const char* stem, int count, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d%s", stem, count, extension);
    return name;
}

// A path that cannot be opened puts the stream in a failed state from the start, so the one test
// at the end covers opening as well as writing.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace

// ---- the desktop's clipboard and URLs ----

bool DesktopShell::copyToClipboard(const std::string& text) {
    return desktopCopyToClipboard(text);
}

bool DesktopShell::readClipboard(std::string& text) {
    return desktopReadClipboard(text);
}

// The shell keeps the reference that comes with new and gives it up in its destructor; callers
// only borrow the pointer.
DesktopUrlOpener* DesktopShell::urlOpener() {
    if (!m_pUrlOpener)
        m_pUrlOpener = new DesktopUrlOpener();
    return m_pUrlOpener;
}

void DesktopShell::openUrlOnDesktop(const std::string& url, std::function<void(bool opened)> done) {
    urlOpener()->open(url, std::move(done));
}

// ---- the one shell ----

DesktopShell* DesktopShell::shared() {
    // Creation and registration go together, so a shell made again after a purge registers its
    // purge again too.
    if (!s_shell) {
        s_shell = new DesktopShell();
        ccRegisterWorldPurge("DesktopShell", kCCPurgeScreens, &DesktopShell::purge);
    }
    return s_shell;
}

void DesktopShell::install() {
    setPlatformShell(shared());
}

// The platform pointer is cleared before the release so that it does not outlive the shell, and a
// different shell installed in the meantime is left alone. Once s_shell is null, page loads still
// in the queue do nothing and the next shared() builds a new shell.
void DesktopShell::purge() {
    if (!s_shell)
        return;
    if (getPlatformShell() == s_shell)
        setPlatformShell(nullptr);
    s_shell->release();
    s_shell = nullptr;
}

// The shell gives up its own references first; dropOverlay then removes what still hangs on the
// notification node, such as the arrow. For a web view on a scene only the shell's reference goes,
// and the scene keeps its own.
DesktopShell::~DesktopShell() {
    if (m_pUrlOpener)
        m_pUrlOpener->release();
    closeCompose();
    if (m_pWebView)
        m_pWebView->release();
    WebView::endPainter();
    if (m_pArrow)
        m_pArrow->release();
    dropOverlay();
}

// The value is held in a local string before the shared settings object is purged, so the purge
// cannot take it away. A missing key gives an empty string.
std::string DesktopShell::savedUid() {
    std::string uid = CCUserSettings::sharedUserSettings()->getStringForKey("uid", "");
    CCUserSettings::purgeSharedUserSettings();
    return uid;
}

// ---- mail and SMS ----

std::string DesktopShell::mailtoLink(const std::string& to, const std::string& subject,
                                     const std::string& body) {
    // Letters, digits and - _ . ~ pass unchanged and any other byte becomes an escape. As this
    // goes byte by byte, one UTF-8 character may give several: a space turns into %20 and é into
    // %C3%A9.
    auto encode = [](const std::string& text) {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        // The bytes have to be unsigned: as a negative char, 0xC3 would index before the start of
        // the hex table. Here 0xC3 >> 4 is 12 and 0xC3 & 15 is 3, which gives "C3".
        for (unsigned char c : text) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    // Only the parts are encoded, not the separators. An & inside the text has become %26 and so
    // cannot begin a new field of the link.
    return "mailto:" + encode(to) + "?subject=" + encode(subject) + "&body=" + encode(body);
}

void DesktopShell::showMail() {
    std::string body =
        getLocalizedString("HI~我的朋友,快和我一起进入这个充斥着混沌幻兽和惊天美女战神的IOS游戏 "
                           "%@。注册时在推荐人处填上我的ID：%@ 可以得到超级幻兽!");
    // Each pass fills the first placeholder still left, so the values must stand in the order the
    // text uses them: the game's name, then the player's ID. If a translation has fewer
    // placeholders, the values left over are dropped.
    for (const std::string& value : {getBundleDisplayName(), savedUid()}) {
        const size_t at = body.find("%@");
        if (at != std::string::npos)
            body.replace(at, 2, value);
    }
    m_lastMailLink = mailtoLink("", getBundleDisplayName(), body);
    // The opener never says whether the mail went: no share is reported.
    openUrl(m_lastMailLink);
}

void DesktopShell::showSms() {
    CCLOGINFO("no text messages on this platform; the SMS invitation is not sent");
}

void DesktopShell::showMailForFeedBack() {
    char body[2048];
    std::snprintf(body, sizeof body,
                  getLocalizedString(
                      "您好!反馈问题与BUG的时候请输入以下信息,便于我们定位问题,谢谢!\n游戏内ID( 不是昵称 "
                      "):%s\n设备型号:%s\n系统版本:%s\n游戏版本:%s\n出现问题的网络情况:%@\n问题或建议:\n")
                      .c_str(),
                  savedUid().c_str(), getDeviceModel().c_str(), getSystemVersion().c_str(),
                  getBundleVersion().c_str());
    std::string text = body;
    const size_t at = text.find("%@");
    if (at != std::string::npos)
        text.replace(at, 2, "Unknow"); // a desktop cannot tell its network's kind
    m_lastMailLink = mailtoLink(GameConfig::shared().get("feedback_address"), getBundleDisplayName(), text);
    openUrl(m_lastMailLink);
}

// ---- microblog ----

void DesktopShell::sinaInit() {
    // Returns to the default tag without a delegate, so a share left from before has nobody to
    // report to.
    m_nTag = kTagDefaultShare;
    m_pDelegate = nullptr;
    m_bSinaClient = true; // the stand-in keeps its app key and secret in the configuration
}

void DesktopShell::sinaUninit() {
    // The flag only feeds hasMicroblogClient; showSina does not consult it.
    m_bSinaClient = false;
}

// All of it is stored before the login, because the later steps take no arguments and read these
// members. For tags other than the default the post and the delegate's call happen before this
// returns.
void DesktopShell::showSina(const std::string& text, SharedDelegate* delegate, int tag) {
    m_pDelegate = delegate;
    m_nTag = tag;
    m_text = text;
    microblogLogin();
}

void DesktopShell::showSina(const std::string& text, CCNode* node, SharedDelegate* delegate) {
    // Has to be set before the call below, which takes the snapshot and posts it before returning;
    // finishShare then forgets the node. With a null node the text is posted without a picture.
    m_pNode = node;
    showSina(text, delegate, kTagNodeSnapshot);
}

// The failure flag is not reset here, so logins go on failing until setMicroblogLoginFails(false)
// is called.
void DesktopShell::microblogLogin() {
    if (m_bLoginFails) {
        CCLOGWARN("microblog login failed");
        finishShare(false);
        return;
    }
    onMicroblogLoggedIn();
}

void DesktopShell::onMicroblogLoggedIn() {
    if (m_nTag == kTagDefaultShare) {
        std::string text = getLocalizedString(
            "赶快来玩【%@】，亲临混沌幻兽与美女战神的史诗激战，并和我一起踏上英雄冒险之路！"
            "注册时，推荐人处填入我的ID:%s 立即获得超强幻兽!链接为：%@");
        for (const std::string& value :
             {getBundleDisplayName(), savedUid(), GameConfig::shared().get("store_page_link")}) {
            size_t at = text.find("%@");
            const size_t s = text.find("%s");
            // The text mixes two kinds of placeholder, so each value goes to whichever comes
            // first. In the text above, the name takes the first %@, the ID takes %s although
            // another %@ follows it, and the link takes that last %@. Both kinds are two bytes
            // long, so one replace length serves them.
            if (s != std::string::npos && (at == std::string::npos || s < at))
                at = s;
            if (at != std::string::npos)
                text.replace(at, 2, value);
        }
        // The default share leaves here without finishShare: the panel's handlers post or discard
        // the text, and no delegate hears of it.
        openCompose(text);
        return;
    }
    std::string picture;
    if (m_nTag == kTagNodeSnapshot) {
        if (m_pNode)
            picture = snapshotScreen(m_pNode);
    } else if (m_nTag == kTagScreenshot) {
        // A failed capture gives an empty path, and the post then carries the text alone. The text
        // given by the caller is replaced for this tag.
        picture = screenImg();
        m_text = getLocalizedString("我战队很帅吧！赶快来【%@】和我一起进行大冒险吧！下载地址：%@");
        for (const std::string& value :
             {getBundleDisplayName(), GameConfig::shared().get("store_page_link")}) {
            const size_t at = m_text.find("%@");
            if (at != std::string::npos)
                m_text.replace(at, 2, value);
        }
    }
    const bool posted = post(m_text, picture);
    // Cleared before the delegate is called, so text stored by a new share started from that
    // callback is not wiped.
    m_text.clear();
    finishShare(posted);
}

// Both the callback and the share log need a delegate and a tag other than the default; otherwise
// only the stored pointers are cleared.
void DesktopShell::finishShare(bool success) {
    if (m_nTag != kTagDefaultShare && m_pDelegate) {
        m_pDelegate->onShareResult(m_nTag, success);
        if (success)
            sendShareLog(1);
    }
    // Neither object is retained, so the pointers are dropped as soon as the share is over and
    // cannot dangle until the next one.
    m_pDelegate = nullptr;
    m_pNode = nullptr;
}

bool DesktopShell::post(const std::string& text, const std::string& picture) {
    const fs::path folder = fs::path(CCFileRoots::documentsDir()) / "shares";
    std::error_code error;
    // The error is not tested here: without the folder the write below fails, and that is logged
    // and returned. A folder that already exists is no error.
    fs::create_directories(folder, error);
    // The text and its picture use the same number. Screenshots and snapshots raise this counter
    // too, so a first share by screenshot saves screen-001.png and then post-002.txt.
    ++m_nShareCount;
    if (!writeFile(folder / uniqueName("post", m_nShareCount, ".txt"), text)) {
        CCLOGERROR("the post could not be written into %s", folder.c_str());
        return false;
    }
    if (!picture.empty()) {
        // The counter starts from 0 in each new shell, so a picture of this name may be left from
        // an earlier run. Without overwrite_existing the copy would fail on it.
        fs::copy_file(picture, folder / uniqueName("post", m_nShareCount, ".png"),
                      fs::copy_options::overwrite_existing, error);
        // The text file is already written and stays, but the share counts as failed.
        if (error) {
            CCLOGERROR("the post's picture could not be written: %s", error.message().c_str());
            return false;
        }
    }
    CCLOGINFO("posted to the microblog stand-in (%s)", folder.c_str());
    return true;
}

void DesktopShell::openCompose(const std::string& text) {
    // One panel at a time: the old one is removed and released before the pointer to it is
    // replaced.
    closeCompose();
    m_text = text;
    if (ComposePanel* panel = ComposePanel::create(text)) {
        // The shell's reference comes on top of the parent's, so closeCompose can take the panel
        // off its parent and still use the pointer.
        panel->retain();
        m_pCompose = panel;
        // Order 10 lies above a web view hung here at 5 and below the guide arrow at 20.
        overlay()->addChild(panel, 10);
    }
}

void DesktopShell::closeCompose() {
    if (!m_pCompose)
        return;
    m_pCompose->removeFromParentAndCleanup(true);
    m_pCompose->release();
    m_pCompose = nullptr;
}

void DesktopShell::onComposeSend(CCObject*) {
    const std::string text = m_text;
    closeCompose();
    // The result is not passed on, as the default share has no delegate to tell; post logs a
    // failure itself.
    post(text, getResourcePath("Icon.png"));
    m_text.clear();
}

void DesktopShell::onComposeCancel(CCObject*) {
    closeCompose();
    m_text.clear();
}

// ---- movie ----

void DesktopShell::play(const std::string& path, PlayMediaDelegate* delegate) {
    CCLOGINFO("movie %s skipped (no movie player on this platform)", path.c_str());
    if (delegate)
        delegate->onPlayFinished();
}

// ---- web view ----

std::string DesktopShell::htmlToText(const std::string& html, size_t limit) {
    return runsToText(htmlToRuns(html, limit));
}

void DesktopShell::showWebInRect(const CCRect& rect) {
    if (m_pWebView)
        return;
    // rect: view points, origin top left; the view is inset 5 left and right, 10 top and bottom.
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    // The y axis is turned over, as the scene counts from the bottom. In a window 480 high, a rect
    // at y 100 with height 200 has its lower edge at 480 - 300 = 180; inset by 10, the view starts
    // at 190 with height 180 and ends at 370, ten below the rect's upper edge at 380.
    const CCRect inset(rect.origin.x + 5, win.height - (rect.origin.y + rect.size.height) + 10,
                       rect.size.width - 10, rect.size.height - 20);
    WebView* web = WebView::create(inset, kPanelTouchPriority);
    // Keeps the view alive even if the scene it hangs on goes away first, so m_pWebView stays
    // valid until the shell releases it.
    web->retain();
    m_pWebView = web;
    // On the scene, over everything on it now (the screen that opened it):
    // boxes opened after it come on the scene after it, so they are drawn over it.
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (scene) {
        // During a transition the running scene is the transition itself, which soon goes; the
        // view has to hang on the scene that remains.
        scene = scene->getSceneAfterTransition();
        // Among children of equal order the one added later is drawn on top, so the highest order
        // present is enough: orders 0, 3 and 1 give 3. With only negative orders it stays 0.
        int top = 0;
        if (CCArray* children = scene->getChildren())
            for (unsigned int i = 0; i < children->count(); ++i)
                top = std::max(top, static_cast<CCNode*>(children->objectAtIndex(i))->getZOrder());
        scene->addChild(web, top);
    } else {
        overlay()->addChild(web, 5);
    }
    // A page that arrived before the view opened is shown now; one still in the queue is shown by
    // loadHtml's block when that runs.
    if (!m_webHtml.empty())
        web->showPage(m_webHtml, m_webRuns);
}

void DesktopShell::loadHtml(const std::string& html) {
    // Like the platform's web view: the page loads later, on the main thread.
    std::vector<WebTextRun> runs = htmlToRuns(html, kWebTextLimit);
    // The block owns copies of the page and finds the shell through s_shell instead of capturing
    // this, because the shell may be purged before the queue gets to it.
    CCMainThreadQueue::sharedQueue()->post([html, runs] {
        if (!s_shell)
            return;
        s_shell->m_webHtml = html;
        s_shell->m_webRuns = runs;
        s_shell->m_webText = runsToText(runs);
        // With no view open the cast gives null, and the page waits in the members until
        // showWebInRect uses it.
        if (auto* web = dynamic_cast<WebView*>(s_shell->m_pWebView))
            web->showPage(html, runs);
    });
}

void DesktopShell::removeWebWithClean(int clean) {
    if (!m_pWebView)
        return;
    // The view outlives this removal because the shell still holds its reference. That reference
    // goes only when clean is not 0, along with the stored page, so a view kept by an earlier call
    // with 0 is freed by a later one with 1.
    m_pWebView->removeFromParentAndCleanup(true);
    if (clean) {
        m_pWebView->release();
        m_pWebView = nullptr;
        m_webHtml.clear();
        m_webText.clear();
        m_webRuns.clear();
    }
}

// ---- guide arrow ----

void DesktopShell::showArrowWithNode(CCNode* node) {
    m_pArrowNode = node;
    // Aims at the node's centre, converted to world coordinates once; the arrow does not follow a
    // node that moves afterwards. The node must not be null.
    const CCSize size = node->getContentSize();
    placeArrow(node->convertToWorldSpace(ccp(size.width * 0.5f, size.height * 0.5f)));
}

void DesktopShell::showArrowWithPoint(float x, float y, int onPad) {
    // A non-zero onPad turns (100, 50) into (200, 100). The point counts upwards from the bottom,
    // as placeArrow does its own conversion to view coordinates.
    if (onPad) {
        x *= 2;
        y *= 2;
    }
    placeArrow(ccp(x, y));
}

void DesktopShell::placeArrow(const CCPoint& glPoint) {
    // The sprite is loaded once and reused until hiddenArrow drops it. After a failed load the
    // pointer stays null, so the next call tries again.
    if (!m_pArrow) {
        m_pArrow = CCSprite::spriteWithFile(getResourcePath("arrow.png").c_str());
        if (!m_pArrow) {
            CCLOGERROR("the guide arrow's picture \"arrow.png\" cannot be loaded");
            return;
        }
        m_pArrow->retain();
        m_pArrow->setAnchorPoint(ccp(0, 0)); // the picture's tip, its bottom-left corner
    }
    // A node can have only one parent, so an arrow that is still showing is moved and not added
    // again.
    if (!m_pArrow->getParent())
        overlay()->addChild(m_pArrow, 20);
    CCDirector* director = CCDirector::sharedDirector();
    const int area = arrowInArea(director->convertToUI(glPoint), director->getWinSize());
    // Half size on a phone: the picture's points at content scale 2.
    const float d = getUserInterfaceIdiom() == 1 ? 1.0f : 0.5f;
    // At content scale 2 the size passed is 1 on a phone and 2 on idiom 1.
    const ArrowPose pose = arrowPoseForArea(area, d * CC_CONTENT_SCALE_FACTOR(), m_pArrowNode != nullptr);
    // A flip is a flip whichever way the axis grows; the moves are not: view
    // coordinates grow downwards, the scene's upwards. Pinned at its tip, the
    // mirrored picture always lies inside the screen.
    m_pArrow->setScaleX(pose.scaleX);
    m_pArrow->setScaleY(pose.scaleY);
    // The offset follows the flip, and its y changes sign between the two coordinate systems: a y
    // of 10 becomes -10 at scaleY 1 and +10 at scaleY -1.
    const CCPoint offset = ccp(pose.offset.x * pose.scaleX, -pose.offset.y * pose.scaleY);
    const CCPoint at = ccpAdd(glPoint, offset);
    m_pArrow->stopAllActions(); // one bounce at a time
    m_pArrow->setPosition(at);
    m_pArrow->setIsVisible(true);
    CCActionInterval* out = CCEaseOut::actionWithAction(
        CCMoveBy::actionWithDuration(0.7f, ccp(pose.bounce.x, -pose.bounce.y)), 2.f);
    // The exact opposite of the first move, so each round ends where it began and the endless
    // repeat does not drift. The easing slows the arrow towards the far end and speeds it up on
    // the way back.
    CCActionInterval* back = CCEaseIn::actionWithAction(
        CCMoveBy::actionWithDuration(0.7f, ccp(-pose.bounce.x, pose.bounce.y)), 2.f);
    m_pArrow->runAction(CCRepeatForever::actionWithAction(
        static_cast<CCActionInterval*>(CCSequence::actionOneTwo(out, back))));
}

// Drops the sprite instead of only hiding it, so the next arrow loads its picture afresh. The
// shell's reference holds it through the removal until the release.
void DesktopShell::hiddenArrow() {
    if (!m_pArrow)
        return;
    m_pArrow->stopAllActions();
    m_pArrow->removeFromParentAndCleanup(true);
    m_pArrow->release();
    m_pArrow = nullptr;
    m_pArrowNode = nullptr;
}

// ---- alerts and screenshots ----

void DesktopShell::showAlert(const std::string& title, const std::string& message, const std::string&) {
    // The message box takes the message first and the title second, the reverse of this method;
    // the button's text is not used.
    ccMessageBox(message.c_str(), title.c_str());
}

std::string DesktopShell::screenImg() {
    CCFramePixels frame;
    if (!CCDirector::sharedDirector()->readFrame(&frame)) {
        CCLOGERROR("the picture on screen cannot be read");
        return "";
    }
    // The name is appended directly, so the folder has to end in a separator for the file to land
    // inside it.
    const std::string path = CCFileRoots::cachesDir() + uniqueName("screen", ++m_nShareCount, ".png");
    std::string error;
    if (!ccSaveFramePNG(frame, path, &error)) {
        CCLOGERROR("the screenshot was not saved: %s", error.c_str());
        return "";
    }
    return path;
}

std::string DesktopShell::snapshotScreen(CCNode* node) {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCRenderTexture* target = CCRenderTexture::renderTextureWithWidthAndHeight(static_cast<int>(win.width),
                                                                               static_cast<int>(win.height));
    if (!target || !node)
        return "";
    // What is drawn between begin and end goes into the texture and not onto the screen, so the
    // visit has to stay between them.
    target->begin();
    node->visit();
    target->end();
    CCImage image;
    if (!target->readPixelsToImage(&image, 0, 0, 0, 0)) {
        CCLOGERROR("the snapshot cannot be read");
        return "";
    }
    // Opaque, as the platform's 24-bit picture.
    CCFramePixels frame;
    frame.width = image.getWidth();
    frame.height = image.getHeight();
    // Four bytes a pixel; the cast makes the whole product a size_t. A 1024 x 768 picture takes
    // 3145728 bytes.
    frame.rgba.assign(image.getData(), image.getData() + size_t(frame.width) * frame.height * 4);
    // Alpha is the fourth byte of each pixel, at indexes 3, 7, 11 and so on; the colours are left
    // as they were drawn.
    for (size_t i = 3; i < frame.rgba.size(); i += 4)
        frame.rgba[i] = 255;
    const std::string path = CCFileRoots::cachesDir() + uniqueName("snapshot", ++m_nShareCount, ".png");
    std::string error;
    if (!ccSaveFramePNG(frame, path, &error)) {
        CCLOGERROR("the snapshot was not saved: %s", error.c_str());
        return "";
    }
    return path;
}
