/*
 * Brings SDL's video subsystem up just long enough to read the usable bounds of display 0.
 */
#include "app/platform/DesktopDisplay.h"

#include <SDL.h>

bool usableDisplaySize(int* width, int* height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Rect bounds;
    const bool known = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    if (known) {
        *width = bounds.w;
        *height = bounds.h;
    }
    // SDL counts subsystem starts, so this undoes only the one above and video already in use
    // stays up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return known;
}
