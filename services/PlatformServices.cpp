/*
 * Offers the game plain functions for what the device and its platform provide. Mail, sharing, web
 * view and guide arrow calls go straight to the platform shell, while text measuring and link
 * opening do work of their own here. openUrl first sorts links by scheme; a refused scheme and a
 * failed opening both end in the same alert helper. The only state is the cached bundle facts and
 * the last copied text.
 */
#include "services/PlatformServices.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/CCTextRasterizer.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "net/codec/UrlUnescape.h"
#include "net/config/GameConfig.h"
#include "engine/support/Utf8Text.h"
#include "net/session/GameLogs.h"

namespace {

// A fact read once and kept; read again while it is empty.
std::string kept(std::string& slot, std::string (*read)()) {
    if (slot.empty())
        slot = read();
    return slot;
}

std::string configValue(const char* key) {
    return GameConfig::shared().get(key);
}

// The last text copied through this code, used when the shell cannot read the clipboard.
std::string s_pasteboard;

// An address as an alert shows it: a link a notice names may be of any
// length, the alert takes kShownAddressBytes of it (on a character boundary).
constexpr size_t kShownAddressBytes = 200;
std::string shownAddress(const std::string& address) {
    if (address.size() <= kShownAddressBytes)
        return address;
    // The cut may fall short of 200 bytes to keep the last character whole. The ellipsis takes 3
    // bytes in UTF-8, so the result is at most 203 bytes long.
    return std::string(utf8Prefix(address, kShownAddressBytes)) + "…";
}

// Where a page or a mail cannot be opened, the player is told so, with what
// lets them go on without it: the page's address, the mail's recipient.
void tellCannotOpen(const std::string& url, const std::string& scheme) {
    std::string message;
    if (scheme == "mailto") {
        const size_t start = scheme.size() + 1;
        // For "mailto:NAME?subject=x", start is 7 and the question mark is at 11, so 4 characters
        // are taken: "NAME". With no question mark the count is huge and substr stops at the end
        // of the text. Unescaping comes after the cut, so an escaped question mark in the
        // recipient does not end it early.
        const std::string to = urlUnescape(url.substr(start, url.find('?') - start));
        message = to.empty() ? getLocalizedString("这里无法打开邮件窗口。")
                             : getLocalizedString("这里无法打开邮件窗口，请将邮件发送至：") + "\n" +
                                   shownAddress(to);
    } else if (scheme == "http" || scheme == "https") {
        message = getLocalizedString("这里无法打开网页，请在浏览器中访问：") + "\n" + shownAddress(url);
    } else {
        // Only schemes that openUrl refuses get here; the address itself is not shown.
        message = getLocalizedString("这里无法打开这个链接。");
    }
    getPlatformShell()->showAlert(getLocalizedString("无法打开"), message, getLocalizedString("OK"));
}

} // namespace

std::string getBundleIdentifier() {
    // Once a nonempty value has been read, later changes to the configuration are not seen here.
    static std::string value;
    return kept(value, [] { return configValue(GameConfig::kBundleIdentifier); });
}

std::string getBundleVersion() {
    static std::string value;
    return kept(value, [] { return configValue(GameConfig::kBundleVersion); });
}

std::string getBundleDisplayName() {
    static std::string value;
    return kept(value, [] { return configValue(GameConfig::kBundleDisplayName); });
}

int getUserInterfaceIdiom() {
    const std::string idiom = configValue("device_idiom");
    // Anything else, an unset value included, counts as 0.
    return idiom == "pad" || idiom == "1" ? 1 : 0;
}

CCSize getTextSize(const std::string& text, const CCSize& box, const char* fontName, int fontSize) {
    if (text.empty())
        return CCSize(0, 0);
    // Laid out once, wrapped to the box: only what the box shows is measured
    // (the text cut to it first), and a text however wide gets its wrapped
    // size, never the size of one line no picture could hold.
    const int boxWidth = std::max(static_cast<int>(box.width), 0);
    const int boxHeight = std::max(static_cast<int>(box.height), 0);
    CCTextExtent extent;
    if (!ccMeasureText(text.c_str(), boxWidth, boxHeight, fontName, fontSize, extent))
        return CCSize(0, 0);
    // A wrapped text reports the full box width even if its lines are shorter: in a box 200 wide,
    // wrapped text gives 200, while a single line of 90 gives 90.
    CCSize size(extent.wrapped ? static_cast<float>(boxWidth) : static_cast<float>(extent.width),
                static_cast<float>(extent.height));
    // A box height of 0 sets no limit, so the measured height is kept.
    if (box.height > 0 && size.height > box.height)
        size.height = box.height;
    return size;
}

int getDisplayWidth(const std::string& text) {
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        if (!nextUtf8CodePoint(text, i, code)) {
            // A malformed sequence counts as one wide character. The loop depends on the decoder
            // moving i forward in this case too.
            width += 2;
            continue;
        }
        const bool halfWidth =
            (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        // Only ASCII letters and digits count 1; spaces and punctuation count 2 like a Chinese
        // character. "ab幻" gives 1 + 1 + 2 = 4. A code point above 0xFFFF, such as many emoji,
        // counts 4, which is 2 for each of its two UTF-16 units.
        width += halfWidth ? 1 : code > 0xFFFF ? 4 : 2;
    }
    return width;
}

void showInviteMail() {
    getPlatformShell()->showMail();
}
void showInviteSms() {
    getPlatformShell()->showSms();
}
void initTencentShare() {
    getPlatformShell()->tencentInit();
}
void uninitTencentShare() {
    getPlatformShell()->tencentUninit();
}
void initSinaShare() {
    getPlatformShell()->sinaInit();
}
void uninitSinaShare() {
    getPlatformShell()->sinaUninit();
}
void shareToSina(const std::string& text, SharedDelegate* delegate, int tag) {
    getPlatformShell()->showSina(text, delegate, tag);
}
void showFeedbackMail() {
    getPlatformShell()->showMailForFeedBack();
}
void loadHtmlPage(const std::string& html) {
    getPlatformShell()->loadHtml(html);
}
void showWebView(float x, float y, float width, float height) {
    getPlatformShell()->showWebInRect(CCRect(x, y, width, height));
}
void removeWebView(int clean) {
    getPlatformShell()->removeWebWithClean(clean);
}
void showGuideArrowAtNode(CCNode* node) {
    getPlatformShell()->showArrowWithNode(node);
}
void showGuideArrowAtPoint(float x, float y) {
    // The shell is also told whether the device is a pad, which the node form above does not pass
    // on.
    getPlatformShell()->showArrowWithPoint(x, y, getUserInterfaceIdiom() == 1 ? 1 : 0);
}
void hideGuideArrow() {
    getPlatformShell()->hiddenArrow();
}

void copyTextToPasteboard(const std::string& text) {
    // Kept before the shell is called, so the text can be read back even where the system
    // clipboard cannot.
    s_pasteboard = text;
    getPlatformShell()->copyToClipboard(text);
    getPlatformShell()->showAlert(
        getLocalizedString("复制成功"),
        getLocalizedString("你可以在任何分享模式上粘贴以便向其他玩家推荐你自己！有机会获得超稀有幻兽哦！"),
        getLocalizedString("OK"));
}

std::string getPasteboardText() {
    std::string text;
    // A successful read wins even when it differs from what was copied here; the fallback is empty
    // until the first copy.
    return getPlatformShell()->readClipboard(text) ? text : s_pasteboard;
}

void openUrl(const std::string& url) {
    // Without a colon the whole text counts as the scheme, so a bare "www" is refused.
    const std::string scheme = url.substr(0, url.find(':'));
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
        CCLOGERROR("openUrl: not opening a URL of scheme \"%s\"", ccLogText(scheme).c_str());
        tellCannotOpen(url, scheme);
        return;
    }
    // The address and scheme are captured by value, because the answer may come after this
    // function has returned.
    getPlatformShell()->openUrlOnDesktop(url, [url, scheme](bool opened) {
        if (opened)
            return;
        CCLOGWARN("openUrl: %s cannot be opened here", ccLogText(url).c_str());
        tellCannotOpen(url, scheme);
    });
}

bool canSendSms() {
    // A fixed answer; the shell is not asked.
    return false;
}

void enterPlatformCenter() {
    // The first use creates the helper, which also starts its version check.
    InAppVynPurchaseHelper::sharedHelper()->enterVynSNS();
}

void restartGame() {
    restartAtStartScreen();
}
