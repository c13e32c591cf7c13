#include "engine/platform/CCMessageBox.h"

#include <atomic>
#include <string>

#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCMainThreadQueue.h"

namespace {

std::atomic<CCMessageBoxPresenter> s_presenter{nullptr};

} // namespace

void ccSetMessageBoxPresenter(CCMessageBoxPresenter presenter) {
    s_presenter.store(presenter);
}

void ccMessageBox(const char* message, const char* title) {
    std::string text = message ? message : "";
    std::string heading = title ? title : "";
    // A message box is the game talking to the player, not a fault: one
    // line, its text cut when long.
    CCLOGINFO("message box [%s]: %s", ccLogText(heading).c_str(), ccLogText(text).c_str());
    // Drawn by the main thread at its next frame over whatever view the
    // director has (window or headless), or only logged when it has none. The
    // caller does not wait for it, so a worker never blocks on a main thread
    // that may be waiting for it.
    CCMainThreadQueue::sharedQueue()->post([text, heading] {
        if (CCMessageBoxPresenter present = s_presenter.load())
            present(text.c_str(), heading.c_str());
    });
}
