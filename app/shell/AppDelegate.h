#pragma once
// The game's engine application. At launch it sets the director up on the
// view it is given and runs the launch scene; around background and
// foreground it pauses and resumes the director and the music, reports the
// play time, carries the stamina countdown across the time away, and once a
// whole day has passed since the game was entered it tells the player that the
// date changed and, when the player confirms, restarts at the start screen.
//
// Times are whole seconds of the server clock (TelCom::getServerTime); the
// game start is the registry's session start, 0 before the first login.
//
// One instance for the process (the controller's). Main thread only; its
// CCObject part is only the target of the date alert's button.
#include <functional>

#include "engine/platform/CCApplication.h"
#include "engine/support/CCObject.h"

class CCGLView;

// CCObject comes first: the alert calls its selector through a CCObject pointer.
class AppDelegate : public CCObject, public CCApplication {
public:
    // Play time shorter than this is not reported when leaving.
    static constexpr int kPlayTimeThreshold = 15;
    // A return this long after the game start asks for a new login.
    static constexpr int kDaySeconds = 86400;

    AppDelegate() = default;

    // The view the director draws into (retained by the director at launch).
    void setGLView(CCGLView* view) { m_pView = view; }
    // Runs after the first scene is set (the controller lays its blocker here).
    void setLaunchHook(std::function<void()> hook) { m_launchHook = std::move(hook); }

    bool initInstance() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The OK of the date-change alert.
    void onDateChangedOk(CCObject* sender);

private:
    CCGLView* m_pView = nullptr;
    std::function<void()> m_launchHook;
};
