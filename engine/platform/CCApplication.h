#pragma once
// The application: the game derives its application delegate from this class
// and makes exactly one instance (a static object), which becomes the shared
// application. run() launches the game and then runs the main run loop, which
// the frame driver (CCDirectorCaller) uses to call the director at the
// animation interval, until the window closes or the loop is stopped.
//
// The backend is chosen before run(): the windowed backend's view makes the main
// run loop wait on the window's events; the headless backend gives it its own
// source and clock (engine/platform/headless/CCHeadlessRunLoop.h).
//
// Not reference counted. Main thread only.
#include "engine/support/CCGeometry.h"

class CCApplication {
public:
    CCApplication();
    virtual ~CCApplication();

    // Creates the application's surroundings (the GL view); false stops the launch.
    virtual bool initInstance() { return true; }
    // Sets up the director and shows the first scene; false stops the launch.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The one instance, or null.
    static CCApplication* sharedApplication();

    // Launches (initInstance, then applicationDidFinishLaunching); when both go
    // on, starts the frame driver and runs the main run loop until it stops,
    // then ends the director (scenes exited and released, the view let go).
    // Returns 0 after a run, 1 when the launch was refused.
    int run();
    // The frame driver's interval (the director passes its animation interval).
    void setAnimationInterval(double seconds);
    // The platform status bar's frame in points; a desktop window has none, so
    // always the zero rectangle.
    static void statusBarFrame(CCRect* rect);
};
