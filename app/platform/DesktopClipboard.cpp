/*
 * Puts both clipboard directions behind the same check, so SDL is asked for text only while its
 * video subsystem is up and a GL window is current.
 */
#include "app/platform/DesktopClipboard.h"

#include <SDL.h>

#include "engine/support/CCLog.h"

bool desktopHasWindow() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentWindow() != nullptr;
}

bool desktopCopyToClipboard(const std::string& text) {
    if (!desktopHasWindow())
        return false;
    if (SDL_SetClipboardText(text.c_str()) != 0)
        CCLOGERROR("pasteboard: the desktop clipboard refused the text: %s", SDL_GetError());
    return true;
}

bool desktopReadClipboard(std::string& text) {
    if (!desktopHasWindow() || !SDL_HasClipboardText())
        return false;
    char* held = SDL_GetClipboardText();
    text = held ? held : "";
    // SDL hands over an allocated string, which has to go back through SDL_free once copied.
    SDL_free(held);
    return true;
}
