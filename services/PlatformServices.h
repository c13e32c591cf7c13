#pragma once
// The platform service facade: the game's screens never talk to the platform
// directly. These free functions give them its services in engine terms:
// localized texts, bundle and device facts, text measuring, the shell's mail,
// SMS, microblog and web-view services and the tutorial arrow (PlatformShell),
// the pasteboard, URLs and the store platform's user centre.
// Every function is synchronous and runs on the main thread.
#include <string>

#include "services/InAppVynPurchaseHelper.h" // getPlatformAccountString
#include "services/PlatformShell.h"
#include "services/SharedDelegate.h"
#include "engine/support/CCGeometry.h"
#include "net/com/DeviceInfo.h"             // getSystemVersion, getPreferredLanguage
#include "net/resources/LocalizedStrings.h" // getLocalizedString

class CCNode;

// Bundle and device facts, read once and kept (read again while empty).
std::string getBundleIdentifier();  // the configuration's "bundle_identifier"
std::string getBundleVersion();     // "bundle_version" (shown after "Ver ")
std::string getBundleDisplayName(); // "bundle_display_name"
// getSystemVersion and getPreferredLanguage: net/com/DeviceInfo.h.
// 1 on a pad, 0 on a phone: the configuration's "device_idiom" ("pad" or "1"
// for a pad; anything else is a phone).
int getUserInterfaceIdiom();

// The size the text takes in that font, wrapped at word boundaries inside the
// box: a text that wraps is as wide as the box, a shorter one as its widest
// line; no taller than a box height above 0. Only what a label of that box
// shows is measured: the text is cut to the box first (a side of 0 counts as
// the open side of engine/support/CCTextRoom.h), ending in "…" where it was
// cut. (0, 0) for an empty text or one whose shown part is not valid UTF-8.
CCSize getTextSize(const std::string& text, const CCSize& box, const char* fontName, int fontSize);
// The text's width in half-width units: ASCII letters and digits count 1, every
// other UTF-16 code unit 2 (a character beyond the basic plane 4). A byte that
// is not valid UTF-8 counts 2.
int getDisplayWidth(const std::string& text);

// Root view controller and application controller services (PlatformShell).
void showInviteMail();
void showInviteSms();
void initTencentShare();
void uninitTencentShare();
void initSinaShare();
void uninitSinaShare();
void shareToSina(const std::string& text, SharedDelegate* delegate, int tag);
void showFeedbackMail();
void loadHtmlPage(const std::string& html);
void showWebView(float x, float y, float width, float height);
void removeWebView(int clean);
void showGuideArrowAtNode(CCNode* node);
void showGuideArrowAtPoint(float x, float y);
void hideGuideArrow();

// Puts the text on the pasteboard (the desktop's clipboard when the game has a
// window, the game's own pasteboard otherwise), then shows the "复制成功"
// alert.
void copyTextToPasteboard(const std::string& text);
// The pasteboard's text (what the last copy put there).
std::string getPasteboardText();
// Opens an http, https or mailto URL with the desktop's URL opener. Where it
// cannot be opened (no window, no opener, the opener failed, any other kind of
// URL) the player is told so in an alert, with the page's address or the
// mail's recipient.
void openUrl(const std::string& url);
// No message composer on this platform: false.
bool canSendSms();
// The store platform's user centre (on the desktop: an alert saying it has
// nothing to show here).
void enterPlatformCenter();
// Back to the start screen, forgetting the saved player ID.
void restartGame();
