#pragma once
// The main run loop's source while a window is open: SDL's event queue. Events
// go to the view of their window; a quit (the last window closed) stops the run
// loop. Waiting returns as soon as an event arrives.
#include "engine/platform/CCRunLoop.h"

class CCSDLRunLoopSource : public CCRunLoopSource {
public:
    static CCSDLRunLoopSource* sharedSource();

    void dispatchEvents() override;
    void waitEvents(double seconds) override;

private:
    CCSDLRunLoopSource() = default;
};
