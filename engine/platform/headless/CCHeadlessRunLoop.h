#pragma once
// The application loop without a display: the main run loop's source for the
// headless backend. On a manual clock, waiting moves the clock straight to the
// next refresh, so a second of game time runs as fast as the frames can be
// drawn and every frame sees exact time steps; on the wall clock (no manual
// clock given) it sleeps like a window would.
//
// Input is injected: text and keys go to the GL view's text input as a
// keyboard would deliver them, touches to the view's touch slots; each injected
// event is delivered at the next turn of the run loop, in order, as a window
// delivers what arrived since the last turn.
//
//   CCManualClock clock;
//   CCHeadlessRunLoop loop(&clock);
//   loop.install();                    // run loop + director on this clock
//   app.run();                         // or CCRunLoop::mainRunLoop()->runFor(2.0)
//   loop.injectText("abc");
//   loop.quitAfter(5.0);               // run() returns 5 s of game time later
//
// The clock is not owned and must outlive the loop's use. Main thread only.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/CCClock.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/CCTouchSlots.h"

class CCHeadlessRunLoop : public CCRunLoopSource {
public:
    // clock: the manual clock to run on, or null for the wall clock.
    explicit CCHeadlessRunLoop(CCManualClock* clock = nullptr) : m_pClock(clock) {}
    ~CCHeadlessRunLoop() override { uninstall(); }

    // Becomes the main run loop's source; its clock becomes the run loop's and
    // the director's.
    void install();
    // Gives both back the wall clock and the run loop no source (and the stop
    // signals their handlers, after stopOnSignals).
    void uninstall();

    // ---- injected input (delivered at the next turn) ----
    void injectText(const std::string& utf8);
    void injectComposition(const std::string& utf8);
    void injectBackspace();
    void injectEnter();
    // Fingers of one event, located in view points from the top left, to the
    // GL view bridge's touch slots.
    void injectTouchesBegan(const std::vector<CCPlatformTouch>& fingers);
    void injectTouchesMoved(const std::vector<CCPlatformTouch>& fingers);
    void injectTouchesEnded(const std::vector<CCPlatformTouch>& fingers);
    void injectTouchesCancelled(const std::vector<CCPlatformTouch>& fingers);
    // Any work to run at the next turn on the main thread, in order with input.
    void inject(std::function<void()> work);
    // Stops the run loop after `seconds` on its clock from now.
    void quitAfter(double seconds);
    // Stops the run loop at its next turn after a SIGTERM or SIGINT
    // (CCStopSignals, installed here and given back by uninstall), as a
    // window's close stops a window's: the game ends through its normal exit.
    void stopOnSignals();
    // On a manual clock: called each time before the clock moves on (with the
    // seconds it is about to move), to wait (on the wall clock) for work that
    // takes no game time, such as a reply on its way from a local server.
    // Null: none.
    void setBeforeClockMoves(std::function<void(double step)> wait) { m_beforeClockMoves = std::move(wait); }
    // A real window's events (its run loop source), delivered at each turn
    // after the injected ones while time stays on this loop's clock: a window
    // test on a manual clock. Not owned; null: none.
    void setWindowEvents(CCRunLoopSource* source) { m_pWindowEvents = source; }

    void dispatchEvents() override;
    void waitEvents(double seconds) override;

private:
    CCManualClock* m_pClock;
    bool m_bInstalled = false;
    std::deque<std::function<void()>> m_pending;
    std::function<void(double)> m_beforeClockMoves;
    CCRunLoopSource* m_pWindowEvents = nullptr;
    bool m_bQuitSet = false;
    bool m_bStopOnSignals = false;
    int64_t m_nQuitAt = 0; // µs on the run loop's grid
};
