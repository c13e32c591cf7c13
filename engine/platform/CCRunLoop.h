#pragma once
// The main run loop: delivers platform events, fires the display links that are
// due, then waits for the next refresh or the next event. The windowed backend
// gives it the window's event queue as its source; the headless backend gives it
// a source that waits on a manual clock (time jumps to the next refresh) or
// sleeps on the wall clock.
//
//   CCRunLoop* loop = CCRunLoop::mainRunLoop();
//   loop->setClock(&clock);          // the same clock the director reads
//   loop->setSource(&source);        // neither is owned
//   loop->run();                     // until stop()
//
// Refreshes: a 60 Hz grid that starts at the first reading of the clock after
// the clock was set; refresh k is at start + k/60 s.
//
// Main thread only; stop() may be called from inside the loop (a window close).
#include <cstdint>
#include <vector>

#include "engine/platform/CCClock.h"

class CCDisplayLink;

// Where the run loop's events come from and how it waits for them.
class CCRunLoopSource {
public:
    virtual ~CCRunLoopSource() = default;
    // Handles the events that have arrived (input, window close).
    virtual void dispatchEvents() = 0;
    // Returns after `seconds` or earlier when an event arrives. A source over a
    // manual clock moves that clock on instead of sleeping.
    virtual void waitEvents(double seconds) = 0;
};

class CCRunLoop {
public:
    // The process's main run loop (never destroyed).
    static CCRunLoop* mainRunLoop();

    // Null: the wall clock. Restarts the refresh grid.
    void setClock(CCClock* clock);
    CCClock* getClock() const { return m_pClock; }
    // Null: no events, waiting sleeps on the wall clock.
    void setSource(CCRunLoopSource* source) { m_pSource = source; }
    CCRunLoopSource* getSource() const { return m_pSource; }

    // Runs turns until stop().
    void run();
    // Runs turns until the clock has moved `seconds` on from now, or stop().
    void runFor(double seconds);
    // One turn: events, then the links that are due. Does not wait.
    void runOnce();
    // Makes run() and runFor() return after the current turn.
    void stop() { m_bStopRequested = true; }
    bool isRunning() const { return m_bRunning; }

    // The refresh the clock is in now (0 at the start of the grid).
    int64_t currentRefresh();
    // Microseconds from the grid's start to refresh k.
    static int64_t refreshTime(int64_t refresh);
    // Microseconds from the grid's start to now; 0 when the clock cannot be read.
    int64_t elapsedMicroseconds();

    // ---- display-link side (CCDisplayLink calls these) ----
    // Retains the link.
    void addDisplayLink(CCDisplayLink* link);
    // Releases the link; nothing when it is not held.
    void removeDisplayLink(CCDisplayLink* link);
    unsigned int getDisplayLinkCount() const { return static_cast<unsigned int>(m_links.size()); }

private:
    CCRunLoop() = default;
    // Runs turns until stop() or, when deadline >= 0, the deadline (µs on the grid).
    void runUntil(int64_t deadline);
    // Seconds until the earliest link is due, capped by the deadline; a long
    // wait when nothing is scheduled.
    double secondsToNextWake(int64_t deadline);
    void wait(double seconds);
    bool readMicroseconds(int64_t* out);

    CCClock* m_pClock = nullptr;
    CCRunLoopSource* m_pSource = nullptr;
    std::vector<CCDisplayLink*> m_links; // retained
    bool m_bHaveOrigin = false;
    int64_t m_nOrigin = 0;      // µs of the clock at refresh 0
    int64_t m_nLastElapsed = 0; // the grid never runs backwards
    bool m_bRunning = false;
    bool m_bStopRequested = false;
};
