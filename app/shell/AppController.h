#pragma once
// The application controller: builds the screen the game runs on (a window,
// or the same frames without a display), fits the 640 x 960 design into it,
// starts the analytics and crash-report stand-ins, runs the engine
// application (AppDelegate), covers the game with the login blocker and gives
// the store platform the logout handling. It turns the desktop's window events
// into the application's lifecycle: focus lost / gained resign and become
// active (the director pauses and resumes), minimised / restored go to the
// background and come back (AppDelegate), and a low-memory notice purges the
// engine's caches.
//
// One controller for the process, main thread only.
#include <string>

#include "app/platform/DesktopLifecycle.h"
#include "app/shell/AppDelegate.h"
#include "engine/support/CCGeometry.h"

struct LaunchOptions {
    bool window = true;
    // The screen in pixels (the view is fitted into it at content scale 2).
    int widthPixels = 640;
    int heightPixels = 960;
    // Run for this long on the game clock, then end (< 0: until closed).
    double seconds = -1;
    // The last frame before the end, as PNG.
    std::string screenshot;
    // A scripted run (ScriptedRun.h), already read.
    std::string scriptText;
    // The one random source's seed; unseeded runs draw from the system.
    bool seeded = false;
    unsigned long long seed = 0;
    // Frames move the game on but are drawn only for a picture taken (a
    // screenshot, a share): a fast headless run nobody watches.
    bool drawsOnDemand = false;
};

class AppController : public AppLifecycleReceiver {
public:
    AppController() = default;
    ~AppController() override;

    // Launches and runs until the window closes or the run ends; the process's
    // exit status (1 when there is no screen to run on).
    int run(const LaunchOptions& options);

    // The lifecycle (also called by tests).
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidReceiveMemoryWarning() override;

    // After the first scene: the blocker over the game, the logout handling.
    static void coverWithLoginBlocker();

    AppDelegate& delegate() { return m_delegate; }

private:
    AppDelegate m_delegate;
};
