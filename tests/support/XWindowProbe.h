#pragma once
// A game window as the X server sees it, for window tests under xvfb-run: its
// size and its pixels read from the server, and real mouse input made by the
// server (XTEST), which reaches the game through SDL as a player's would.
// Every call waits until the server has done it (XSync); the events it makes
// are then queued for SDL's next look at the event queue. (Xlib's own names
// stay inside XWindowProbe.cpp: its macros clash with the game's.)
#include "engine/platform/CCGLView.h"
#include "engine/support/CCGeometry.h"

struct SDL_Window;

namespace xwindow {

struct Handle {
    void* display = nullptr;  // Display*
    unsigned long window = 0; // Window
};

// SDL's X connection and window of an SDL window; empty when it has none.
Handle of(SDL_Window* window);
// The window's size in pixels as the server has it.
CCSize size(const Handle& h);
// The screen the window is on, in pixels.
CCSize screenSize(const Handle& h);
// Asks the server for another size (the player dragging the window's edge).
void resize(const Handle& h, int width, int height);
// What the window shows, as RGBA rows from the top (alpha 255).
bool pixels(const Handle& h, CCFramePixels* out);
// The pointer to a window position (from the top left).
void moveTo(const Handle& h, const CCPoint& at);
// The left button pressed or released where the pointer is.
void button(const Handle& h, bool down);

} // namespace xwindow
