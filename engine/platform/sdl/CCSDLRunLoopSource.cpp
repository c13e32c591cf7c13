#include "engine/platform/sdl/CCSDLRunLoopSource.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "engine/platform/headless/CCStopSignals.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCLog.h"

CCSDLRunLoopSource* CCSDLRunLoopSource::sharedSource() {
    static CCSDLRunLoopSource* s_source = new CCSDLRunLoopSource();
    return s_source;
}

namespace {
// The window an event belongs to, or 0 for events of no window.
unsigned int windowOf(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return event.tfinger.windowID;
    default:
        return 0;
    }
}
} // namespace

void CCSDLRunLoopSource::dispatchEvents() {
    // The game took the stop signals before SDL could: they end a window's run
    // as its close does.
    if (CCStopSignals::isInstalled() && CCStopSignals::requested()) {
        CCLOGINFO("a stop signal came: the game ends");
        CCRunLoop::mainRunLoop()->stop();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            CCRunLoop::mainRunLoop()->stop();
            continue;
        }
        CCSDLGLView* view = CCSDLGLView::viewForWindowID(windowOf(event));
        // Injected events and some drivers' events carry no window: with one
        // window there is no doubt whose they are.
        if (!view)
            view = CCSDLGLView::onlyView();
        if (view)
            view->handleEvent(event);
    }
}

void CCSDLRunLoopSource::waitEvents(double seconds) {
    if (seconds <= 0)
        return;
    // SDL waits in whole milliseconds; the rest is slept so that frames keep
    // to the refresh times.
    int milliseconds = static_cast<int>(seconds * 1000);
    if (milliseconds > 0 && SDL_WaitEventTimeout(nullptr, milliseconds))
        return;
    double rest = seconds - milliseconds / 1000.0;
    if (rest > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
}
