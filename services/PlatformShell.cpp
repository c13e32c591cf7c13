/*
 * Gives the facade a shell to talk to at any time: the one the application installed, or a
 * built-in recorder that turns requests into log lines and strings. The recorder's overrides
 * format their arguments and pass them to record(). The installed pointer and the recorder are
 * shared by the whole process, and both accessors touch the recorder first, because that registers
 * the world purge which clears them.
 */
#include "services/PlatformShell.h"

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

// Borrowed and never deleted here, so a shell must be taken out again before its owner destroys
// it.
PlatformShell* s_installed = nullptr;

// to_string writes six decimals; the trailing zeros go first, then a bare point. 10 becomes
// "10.000000", "10." and "10", while 0.5 ends as "0.5". The point stops the trimming, so the zeros
// of 100 stay.
std::string number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

void RecordingPlatformShell::record(const std::string& request) {
    CCLOGINFO("platform shell: %s (no shell installed)", request.c_str());
    requests.push_back(request);
}

void RecordingPlatformShell::showMail() {
    record("showMail");
}
void RecordingPlatformShell::showSms() {
    record("showSms");
}
void RecordingPlatformShell::tencentInit() {
    record("tencentInit");
}
void RecordingPlatformShell::tencentUninit() {
    record("tencentUninit");
}
void RecordingPlatformShell::sinaInit() {
    record("sinaInit");
}
void RecordingPlatformShell::sinaUninit() {
    record("sinaUninit");
}
// The delegate is dropped, so a share sent to the recorder never reports a result.
void RecordingPlatformShell::showSina(const std::string& text, SharedDelegate*, int tag) {
    record("showSina " + text + " " + std::to_string(tag));
}
void RecordingPlatformShell::showMailForFeedBack() {
    record("showMailForFeedBack");
}
void RecordingPlatformShell::loadHtml(const std::string& html) {
    record("loadHtml " + html);
}
void RecordingPlatformShell::showWebInRect(const CCRect& rect) {
    record("showWebInRect " + number(rect.origin.x) + " " + number(rect.origin.y) + " " +
           number(rect.size.width) + " " + number(rect.size.height));
}
void RecordingPlatformShell::removeWebWithClean(int clean) {
    record("removeWebWithClean " + std::to_string(clean));
}
void RecordingPlatformShell::showArrowWithNode(CCNode* node) {
    record(node ? "showArrowWithNode" : "showArrowWithNode null");
}
void RecordingPlatformShell::showArrowWithPoint(float x, float y, int onPad) {
    record("showArrowWithPoint " + number(x) + " " + number(y) + " " + std::to_string(onPad));
}
void RecordingPlatformShell::hiddenArrow() {
    record("hiddenArrow");
}
void RecordingPlatformShell::showAlert(const std::string& title, const std::string& message,
                                       const std::string& button) {
    record("showAlert " + title + " | " + message + " | " + button);
}

namespace {
RecordingPlatformShell& recordingShell() {
    static RecordingPlatformShell s_recording;
    // A static initialiser runs once, so later calls do not register the purge again.
    static bool registered = [] {
        ccRegisterWorldPurge("PlatformShell", kCCPurgeServices, [] {
            s_installed = nullptr;
            recordingShell().requests.clear();
        });
        return true;
    }();
    (void)registered;
    return s_recording;
}
} // namespace

PlatformShell* getPlatformShell() {
    RecordingPlatformShell& recording = recordingShell();
    return s_installed ? s_installed : &recording;
}

void setPlatformShell(PlatformShell* shell) {
    // Called only to have the purge registered before a pointer is stored; otherwise a world reset
    // could leave the old shell installed.
    recordingShell();
    s_installed = shell;
}
