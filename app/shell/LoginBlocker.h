#pragma once
// The full-window cover the game starts under: it sits between the window's
// touches and the engine, so while it is up no touch reaches the game. A tap
// on it (a finger lifted) takes it away when the store platform has logged the
// player in; otherwise it starts the platform's login again and stays. A
// logout puts it back.
//
// One blocker for the process; it wraps whatever touch receiver the view's
// bridge has when it is installed (the engine's touch dispatcher) and gives
// it back when removed. Main thread only.
#include "engine/platform/EGLTouchDelegate.h"

class LoginBlocker : public EGLTouchDelegate {
public:
    static LoginBlocker* shared();

    // Covers the game (nothing when it already does).
    void install();
    // Uncovers it, handing touches to the engine again.
    void remove();
    bool isInstalled() const { return m_bInstalled; }

    void touchesBegan(CCSet* touches, CCEvent* event) override {}
    void touchesMoved(CCSet* touches, CCEvent* event) override {}
    void touchesEnded(CCSet* touches, CCEvent* event) override;
    void touchesCancelled(CCSet* touches, CCEvent* event) override {}

private:
    LoginBlocker() = default;
    static void purge();

    bool m_bInstalled = false;
    EGLTouchDelegate* m_pEngine = nullptr; // the receiver underneath
};
