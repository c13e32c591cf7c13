#include "engine/platform/CCMessageBox.h"

#include <string>

#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"

void ccMessageBox(const char* message, const char* title) {
    std::string text = message ? message : "";
    std::string heading = title ? title : "";
    ccLog("message box [%s]: %s", heading.c_str(), text.c_str());
    if (!CCSDLGLView::hasOpenWindow())
        return;
    // Drawn by the main thread at its next frame; the caller does not wait for
    // it, so a worker never blocks on a main thread that may be waiting for it.
    CCMainThreadQueue::sharedQueue()->post(
        [text, heading] { CCMessageBoxLayer::show(text.c_str(), heading.c_str()); });
}
