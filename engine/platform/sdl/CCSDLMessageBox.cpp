#include <SDL2/SDL.h>

#include <string>
#include <thread>

#include "engine/platform/CCMessageBox.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCLog.h"

void ccMessageBox(const char* message, const char* title) {
    std::string text = message ? message : "";
    std::string heading = title ? title : "";
    ccLog("message box [%s]: %s", heading.c_str(), text.c_str());
    if (!CCSDLGLView::hasOpenWindow())
        return;
    // SDL's dialog blocks until it is dismissed and talks to the windowing
    // system over its own connection; a thread of its own keeps both the
    // caller and the game's frames going.
    std::thread([text, heading] {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, heading.c_str(), text.c_str(), nullptr) != 0)
            ccLog("message box: the dialog cannot be shown (%s)", SDL_GetError());
    }).detach();
}
