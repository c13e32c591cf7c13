#pragma once
// The root view services on the desktop, installed as the platform shell:
//  - screenshots: screenImg (the picture on screen) and snapshotScreen (one
//    node drawn alone), upright, saved as PNG in the caches folder;
//  - URLs and mail (invitation, feedback): the desktop's opener
//    (DesktopUrlOpener), the mail's text percent-encoded into a mailto link;
//    available with a window; where it cannot open, the facade tells the
//    player so; it never learns whether a mail was sent, so it logs no share;
//  - SMS: none on a desktop (canSendSms false): only logged;
//  - microblog: a local stand-in client. Its login succeeds unless a test
//    fails it; the default share (tag -1) opens a compose panel over the game
//    that takes its own clicks; other shares post at once (tag 12315 with a
//    snapshot of the stored node, 1200 with a screenshot and the screenshot
//    text, any other tag the text alone). A post writes the text and the
//    picture into "shares/" in the documents folder, then tells the delegate
//    (tags other than -1) and reports the share (log/share type 1);
//  - movie: skipped with a log line; the end-of-movie steps run at once;
//  - web view: the HTML page drawn (WebView: headings, colours, lists,
//    pictures from the game's files; a page that cannot be drawn shows as its
//    text) in the rectangle inset by 5 x 10 points over the game, scrollable;
//    its http and https links open through the URL opener when tapped;
//    nothing is run or fetched; it goes on the running scene, over the
//    screen that opened it and under any box opened after it;
//    removeWebWithClean(false) keeps the view, so showing another one waits
//    until it is dropped with true;
//  - guide arrow: "arrow.png" over every scene, flipped by its area and
//    bouncing towards its target;
//  - alerts: the engine's message box.
// Main thread only; the world reset drops it (and its panels).
#include <string>

#include <vector>

#include "app/shell/WebPageText.h"
#include "services/PlatformShell.h"
#include "services/SharedDelegate.h"
#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

class CCLayer;
class CCNode;
class CCSprite;
class DesktopUrlOpener;

// Told when a movie has ended (here: at once).
class PlayMediaDelegate {
public:
    virtual ~PlayMediaDelegate() = default;
    virtual void onPlayFinished() = 0;
};

class DesktopShell : public CCObject, public PlatformShell {
public:
    // Tags of the shares with a meaning.
    static constexpr int kTagDefaultShare = -1;
    static constexpr int kTagNodeSnapshot = 12315;
    static constexpr int kTagScreenshot = 1200;
    // The longest text the web view shows as text (bytes of the stripped text).
    static constexpr size_t kWebTextLimit = 16 * 1024;

    static DesktopShell* shared();
    // Installs the shared shell as the platform shell.
    static void install();

    // PlatformShell.
    void showMail() override;
    void showSms() override;
    void tencentInit() override {}
    void tencentUninit() override {}
    void sinaInit() override;
    void sinaUninit() override;
    void showSina(const std::string& text, SharedDelegate* delegate, int tag) override;
    void showMailForFeedBack() override;
    void loadHtml(const std::string& html) override;
    void showWebInRect(const CCRect& rect) override;
    void removeWebWithClean(int clean) override;
    void showArrowWithNode(CCNode* node) override;
    void showArrowWithPoint(float x, float y, int onPad) override;
    void hiddenArrow() override;
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
    bool copyToClipboard(const std::string& text) override;
    bool readClipboard(std::string& text) override;
    void openUrlOnDesktop(const std::string& url, std::function<void(bool opened)> done) override;

    // The share of a node's snapshot (tag 12315).
    void showSina(const std::string& text, CCNode* node, SharedDelegate* delegate);
    // Movies are skipped: the delegate hears the end at once.
    void play(const std::string& path, PlayMediaDelegate* delegate);

    // Screenshots, written as PNG into the caches folder; the file's path, ""
    // on failure (logged).
    std::string screenImg();
    std::string snapshotScreen(CCNode* node);

    // The stand-in microblog's next login fails (tests).
    void setMicroblogLoginFails(bool fails) { m_bLoginFails = fails; }
    bool hasMicroblogClient() const { return m_bSinaClient; }
    // The panels over the game, or null.
    CCLayer* getComposePanel() const { return m_pCompose; }
    CCLayer* getWebView() const { return m_pWebView; }
    CCSprite* getArrow() const { return m_pArrow; }
    // The desktop's URL opener, made on first use (tests give it another
    // program).
    DesktopUrlOpener* urlOpener();
    // The text of the web view; the mailto link of the last mail.
    const std::string& getWebText() const { return m_webText; }
    const std::string& getLastMailLink() const { return m_lastMailLink; }

    // The compose panel's buttons.
    void onComposeSend(CCObject* sender);
    void onComposeCancel(CCObject* sender);

    // The text of an HTML page (WebPageText): tags, scripts and styles
    // stripped, the common entities decoded, cut at `limit` bytes (on a
    // character boundary).
    static std::string htmlToText(const std::string& html, size_t limit = kWebTextLimit);
    // A mailto link: recipient, subject and body percent-encoded.
    static std::string mailtoLink(const std::string& to, const std::string& subject, const std::string& body);

private:
    DesktopShell() = default;
    ~DesktopShell() override;
    static void purge();

    void microblogLogin();
    void onMicroblogLoggedIn();
    void finishShare(bool success);
    // Writes text (and the picture file, if any) into shares/.
    bool post(const std::string& text, const std::string& picture);
    void openCompose(const std::string& text);
    void closeCompose();
    void placeArrow(const CCPoint& glPoint);
    static std::string savedUid();

    bool m_bSinaClient = false;
    bool m_bLoginFails = false;
    SharedDelegate* m_pDelegate = nullptr; // not owned
    int m_nTag = kTagDefaultShare;
    std::string m_text;
    CCNode* m_pNode = nullptr;                // not retained: the caller's node
    CCLayer* m_pCompose = nullptr;            // retained while shown
    CCLayer* m_pWebView = nullptr;            // retained until dropped
    CCSprite* m_pArrow = nullptr;             // retained while it exists
    DesktopUrlOpener* m_pUrlOpener = nullptr; // owned
    CCNode* m_pArrowNode = nullptr;           // not retained
    std::string m_webHtml;                    // the page loaded, shown again when a view opens
    std::string m_webText;
    std::vector<WebTextRun> m_webRuns;
    std::string m_lastMailLink;
    int m_nShareCount = 0;
};
