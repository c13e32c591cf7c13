#pragma once
// Calls the director's main loop on the screen's refresh: the game's frame
// driver. It keeps one display link on the main run loop firing every
// `interval` refreshes of the 60 Hz screen; the director hands it its animation
// interval whenever the animation starts or the interval changes, so 1/30 s
// means every second refresh and the paused 0.25 s every fifteenth.
//
// One shared caller, made on first use and installed as the director's frame
// driver then. destroy() (the view going away when the director ends) stops the
// link and uninstalls it. Main thread only.
#include "engine/platform/CCFrameDriver.h"
#include "engine/support/CCObject.h"

class CCDisplayLink;

class CCDirectorCaller : public CCObject, public CCFrameDriver {
public:
    static CCDirectorCaller* sharedDirectorCaller();
    // Whether the shared caller exists, without making it.
    static bool hasSharedDirectorCaller();
    // Stops the link, uninstalls the caller from the director and releases it.
    static void destroy();

    // Replaces the display link with one at the current interval.
    void startMainLoop();
    // interval = the whole refreshes in seconds x 60 (at least 1), then a new link.
    void setAnimationInterval(double seconds) override;
    // One main-loop call of the director.
    void doCaller(CCDisplayLink* link);

    int interval() const { return m_nInterval; }
    void setInterval(int refreshes) { m_nInterval = refreshes; }
    // The current link, or null before the loop starts and after destroy().
    CCDisplayLink* getDisplayLink() const { return m_pDisplayLink; }
    // Refreshes per frame for an animation interval in seconds.
    static int refreshesForInterval(double seconds);

private:
    CCDirectorCaller() = default;
    ~CCDirectorCaller() override;
    void invalidateLink();

    CCDisplayLink* m_pDisplayLink = nullptr; // retained
    int m_nInterval = 1;
};
