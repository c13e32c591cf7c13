#pragma once
// The requests the platform service facade sends to the application's shell:
// the root view controller's services (mail, SMS, microblog, web view), the
// application controller's tutorial arrow, the platform alert and the
// desktop's clipboard and URL opener. The shell
// installs its own implementation; until it does, RecordingPlatformShell keeps
// the requests (for tests and headless runs) and logs them.
#include <functional>
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"

class CCNode;
class SharedDelegate;

class PlatformShell {
public:
    virtual ~PlatformShell() = default;

    // Root view controller.
    virtual void showMail() = 0;
    virtual void showSms() = 0;
    virtual void tencentInit() = 0;
    virtual void tencentUninit() = 0;
    virtual void sinaInit() = 0;
    virtual void sinaUninit() = 0;
    // The delegate is told the outcome; it is not owned.
    virtual void showSina(const std::string& text, SharedDelegate* delegate, int tag) = 0;
    virtual void showMailForFeedBack() = 0;
    virtual void loadHtml(const std::string& html) = 0;
    virtual void showWebInRect(const CCRect& rect) = 0;
    virtual void removeWebWithClean(int clean) = 0;

    // Application controller: the tutorial's guide arrow over the game view.
    virtual void showArrowWithNode(CCNode* node) = 0;
    virtual void showArrowWithPoint(float x, float y, int onPad) = 0;
    virtual void hiddenArrow() = 0;

    // A platform alert with one button, no delegate.
    virtual void showAlert(const std::string& title, const std::string& message,
                           const std::string& button) = 0;

    // The desktop's clipboard, reachable only while the game has a window. A
    // shell without a desktop answers false: the facade then keeps the
    // pasteboard itself. A desktop that refuses logs why and still answers
    // true.
    virtual bool copyToClipboard(const std::string&) { return false; }
    // True with the clipboard's text when it holds one.
    virtual bool readClipboard(std::string&) { return false; }
    // Opens the URL with the desktop's opener; `done` hears once, on the main
    // thread, whether it opened (a shell without a desktop: false at once).
    virtual void openUrlOnDesktop(const std::string&, std::function<void(bool opened)> done) { done(false); }
};

// Keeps every request as one line ("showSina 分享 7", "showArrowWithPoint 10 20 0").
class RecordingPlatformShell : public PlatformShell {
public:
    void showMail() override;
    void showSms() override;
    void tencentInit() override;
    void tencentUninit() override;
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

    std::vector<std::string> requests;

private:
    void record(const std::string& request);
};

// The shell the facade talks to: the installed one, else a recording one.
PlatformShell* getPlatformShell();
// Installs the shell (not owned; null goes back to the recording one).
void setPlatformShell(PlatformShell* shell);
