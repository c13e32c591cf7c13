/*
 * Measures, captures and drives an SDL window with plain Xlib and XTEST requests. A handle taken
 * from SDL carries SDL's own X connection, and every later request goes out on it; nothing here
 * opens or closes that connection. The functions use the handle unchecked, so a caller must first
 * rule out an empty one.
 */
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace xwindow {

namespace {
Display* D(const Handle& h) {
    return static_cast<Display*>(h.display);
}
} // namespace

Handle of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    Handle handle;
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        handle.display = info.info.x11.display;
        handle.window = info.info.x11.window;
    }
    return handle;
}

CCSize size(const Handle& h) {
    // False keeps queued events; True would discard those SDL has yet to read from this shared
    // connection.
    XSync(D(h), False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(D(h), h.window, &attributes))
        return CCSize(0, 0);
    return CCSize(float(attributes.width), float(attributes.height));
}

CCSize screenSize(const Handle& h) {
    const int screen = DefaultScreen(D(h));
    return CCSize(float(DisplayWidth(D(h), screen)), float(DisplayHeight(D(h), screen)));
}

void resize(const Handle& h, int width, int height) {
    XResizeWindow(D(h), h.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(D(h), False);
}

bool pixels(const Handle& h, CCFramePixels* out) {
    const CCSize shown = size(h);
    const int width = static_cast<int>(shown.width), height = static_cast<int>(shown.height);
    XImage* image = XGetImage(D(h), h.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // On this path `out` is left untouched.
    if (!image)
        return false;
    // Shifts the mask down to bit 0, then scales the value to 0..255. With mask 0xF800 the shift
    // is 11 and the mask becomes 31, so a value of 16 gives 16 * 255 / 31 = 131. A zero mask
    // yields 0.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        const unsigned long value = (pixel >> shift) & mask;
        return static_cast<uint8_t>(mask == 255 ? value : value * 255 / (mask ? mask : 1));
    };
    out->width = width;
    out->height = height;
    out->rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* p = &out->rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = channel(pixel, image->red_mask);
            p[1] = channel(pixel, image->green_mask);
            p[2] = channel(pixel, image->blue_mask);
            p[3] = 255;
        }
    XDestroyImage(image);
    return true;
}

void moveTo(const Handle& h, const CCPoint& at) {
    int rootX = 0, rootY = 0;
    Window child;
    // XTEST motion takes root window coordinates, so the window position is translated first;
    // screen -1 means the one the pointer is on.
    XTranslateCoordinates(D(h), h.window, DefaultRootWindow(D(h)), static_cast<int>(at.x),
                          static_cast<int>(at.y), &rootX, &rootY, &child);
    XTestFakeMotionEvent(D(h), -1, rootX, rootY, CurrentTime);
    XSync(D(h), False);
}
void button(const Handle& h, bool down) {
    XTestFakeButtonEvent(D(h), 1, down ? True : False, CurrentTime);
    XSync(D(h), False);
}

} // namespace xwindow
