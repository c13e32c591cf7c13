#include "app/platform/DesktopClipboard.h"

#include <SDL.h>

#include "engine/support/CCLog.h"

namespace {
// The game has a window when the windowed backend made one.
bool hasWindow() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentWindow() != nullptr;
}
} // namespace

bool desktopCopyToClipboard(const std::string& text) {
    if (!hasWindow())
        return false;
    if (SDL_SetClipboardText(text.c_str()) != 0)
        CCLOGERROR("pasteboard: the desktop clipboard refused the text: %s", SDL_GetError());
    return true;
}

bool desktopReadClipboard(std::string& text) {
    if (!hasWindow() || !SDL_HasClipboardText())
        return false;
    char* held = SDL_GetClipboardText();
    text = held ? held : "";
    SDL_free(held);
    return true;
}

bool desktopOpenUrl(const std::string& url) {
    if (!hasWindow())
        return false;
    if (SDL_OpenURL(url.c_str()) != 0)
        CCLOGERROR("openUrl: %s could not be opened: %s", url.c_str(), SDL_GetError());
    return true;
}
