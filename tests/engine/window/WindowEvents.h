#pragma once
// SDL events pushed into the window's queue as the X server would deliver them:
// mouse buttons and motion, fingers, typed text and keys. The run loop reads
// them at its next turn.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace windowevents {

inline void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Window pixels from the top left; `which` SDL_TOUCH_MOUSEID marks one made up
// from a finger.
inline SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A button press and release at one place.
inline void click(int x, int y) {
    push(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    push(mouseButton(SDL_MOUSEBUTTONUP, x, y));
}

// x and y as fractions of the window; device SDL_MOUSE_TOUCHID marks one made
// up from the mouse.
inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

inline SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

inline SDL_Event keyEvent(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    return e;
}

} // namespace windowevents
