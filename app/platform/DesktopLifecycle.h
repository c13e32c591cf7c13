#pragma once
// The desktop's counterparts of a phone's application events: the window
// losing or gaining the keyboard focus resigns or becomes active, being
// minimised or restored goes to the background or comes back, and the
// system's low-memory notice is a memory warning. The receiver hears them on
// the main thread while the window's events are read.
class AppLifecycleReceiver {
public:
    virtual ~AppLifecycleReceiver() = default;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidReceiveMemoryWarning() = 0;
};

// Starts passing the window's events to the receiver (not owned); null stops.
void watchDesktopLifecycle(AppLifecycleReceiver* receiver);
