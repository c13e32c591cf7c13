/*
 * Translates SDL's window and low-memory events into calls on one registered receiver. The event
 * watch is added with the first receiver and removed when null is set, and the receiver pointer is
 * shared between the two functions.
 */
#include "app/platform/DesktopLifecycle.h"

#include <SDL.h>

namespace {

AppLifecycleReceiver* s_receiver = nullptr;
bool s_watching = false;

int onEvent(void*, SDL_Event* event) {
    AppLifecycleReceiver* receiver = s_receiver;
    if (!receiver)
        return 0;
    if (event->type == SDL_APP_LOWMEMORY) {
        receiver->applicationDidReceiveMemoryWarning();
    } else if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            receiver->applicationWillResignActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            receiver->applicationDidBecomeActive();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            receiver->applicationDidEnterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            receiver->applicationWillEnterForeground();
            break;
        default:
            break;
        }
    }
    // SDL ignores what a watch returns, so the event still reaches the queue.
    return 0;
}

} // namespace

void watchDesktopLifecycle(AppLifecycleReceiver* receiver) {
    s_receiver = receiver;
    // Swapping one receiver for another keeps the single watch; adding it again would report each
    // event twice.
    if (receiver && !s_watching) {
        SDL_AddEventWatch(&onEvent, nullptr);
        s_watching = true;
    } else if (!receiver && s_watching) {
        SDL_DelEventWatch(&onEvent, nullptr);
        s_watching = false;
    }
}
