#pragma once
// Keeps a fast run's game clock in step with the server (--fast). The clock
// then runs as fast as frames are drawn while replies come on the wall clock,
// so a script's taps could outrun the login on a quick machine and trail it on
// a slow one. Here a transfer may take up to `latency` seconds of game time,
// as on a real network; past that the clock stands still until its reply
// reaches the main thread (or the transfers end, or `maxWallSeconds` pass on
// the wall clock, after which time runs on). The wait never outlasts a stop
// signal, nor holds the frame while every transfer place waits for the main
// thread to take a reply: that reply would otherwise never come.
//
//   CCManualClock clock;
//   CCHeadlessRunLoop loop(&clock);
//   ReplyWait wait(&clock);
//   wait.paceReplies();
//   loop.setBeforeClockMoves([&wait](double step) { wait.beforeClockMoves(step); });
//
// Paced (the game's fast runs), every reply takes exactly `latency` of game
// time: one that came early is held until then, so the run's game time does
// not depend on how busy the machine is. While a notice page is being drawn
// (CCHtmlPainter), paced game time keeps the wall clock's pace, so the page's
// deadline means what it means in a window. Unpaced (the screen tests), a
// reply is handled as soon as it comes within the latency.
//
// The screen tests wait the same way on their manual clock, and tell it about
// replies their server holds back on purpose (those are not on their way).
//
// The clock is not owned and must outlive the wait. Main thread only.
#include <functional>
#include <memory>

class CCClock;
class ReplyPacer;

class ReplyWait {
public:
    static constexpr double kLatency = 0.5;
    static constexpr double kMaxWallSeconds = 20;

    explicit ReplyWait(CCClock* clock, double latency = kLatency, double maxWallSeconds = kMaxWallSeconds);
    ~ReplyWait();

    // From now on every transfer started on the main thread is answered
    // exactly `latency` of game time after it started (at the first frame at
    // or past that time).
    void paceReplies();
    // Called each time before the clock moves on by `step` seconds.
    void beforeClockMoves(double step = 0);
    // The game time a reply may take before the clock waits for it.
    void setLatency(double gameSeconds) { m_latency = gameSeconds; }
    // True while a reply is held back on purpose: the wall-clock wait ends.
    void setHeldBack(std::function<bool()> heldBack) { m_heldBack = std::move(heldBack); }

private:
    void waitForPacedReply(double step);
    void keepPaceWithAPageBeingDrawn(double step);
    // Whether waiting on would only hold up what must run: every transfer
    // place waits for the main thread, or a signal asked the run to end.
    static bool mainThreadNeeded();

    CCClock* m_pClock;
    double m_latency;
    double m_maxWallSeconds;
    double m_busySince = -1; // game time the transfers began; < 0: none running
    bool m_gaveUp = false;   // waited the longest for these transfers: time runs on
    std::function<bool()> m_heldBack;
    std::unique_ptr<ReplyPacer> m_pacer;
};
