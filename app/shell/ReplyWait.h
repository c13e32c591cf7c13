#pragma once
// Keeps a fast run's game clock in step with the server (--fast). The clock
// then runs as fast as frames are drawn while replies come on the wall clock,
// so a script's taps could outrun the login on a quick machine and trail it on
// a slow one. Here a transfer may take up to `latency` seconds of game time,
// as on a real network; past that the clock stands still until its reply
// reaches the main thread (or the transfers end, or `maxWallSeconds` pass on
// the wall clock, after which time runs on).
//
//   CCManualClock clock;
//   CCHeadlessRunLoop loop(&clock);
//   ReplyWait wait(&clock);
//   loop.setBeforeClockMoves([&wait] { wait.beforeClockMoves(); });
//
// The clock is not owned and must outlive the wait. Main thread only.
class CCClock;

class ReplyWait {
public:
    static constexpr double kLatency = 0.5;
    static constexpr double kMaxWallSeconds = 20;

    explicit ReplyWait(CCClock* clock, double latency = kLatency, double maxWallSeconds = kMaxWallSeconds)
        : m_pClock(clock), m_latency(latency), m_maxWallSeconds(maxWallSeconds) {}

    // Called each time before the clock moves on.
    void beforeClockMoves();

private:
    CCClock* m_pClock;
    double m_latency;
    double m_maxWallSeconds;
    double m_busySince = -1; // game time the transfers began; < 0: none running
    bool m_gaveUp = false;   // waited the longest for these transfers: time runs on
};
