#pragma once
// The director's time source. The game runs on the wall clock; tests hand the
// director a manual clock and step frames with exact time deltas.
#include <cstdint>

// Seconds and microseconds, as the wall clock gives them.
struct cc_timeval {
    int64_t tv_sec = 0;
    int64_t tv_usec = 0;
};

class CCClock {
public:
    virtual ~CCClock() = default;
    // The current time; false when the clock cannot be read (the caller then
    // treats the frame as taking no time).
    virtual bool now(cc_timeval* out) = 0;
};

// gettimeofday. It may step backwards or jump (the user sets the time, the
// process sat in a debugger); the director copes with both.
class CCWallClock : public CCClock {
public:
    bool now(cc_timeval* out) override;
    // The process-wide instance the director uses unless told otherwise.
    static CCWallClock* sharedClock();
};

// Time moves only when a test moves it. Starts at 1000 s so that a reading of
// zero never looks special.
class CCManualClock : public CCClock {
public:
    bool now(cc_timeval* out) override;
    // Moves the time on by seconds (rounded to whole microseconds); a negative
    // value moves it back, as a wall clock sometimes does.
    void advance(double seconds);
    void advanceMicroseconds(int64_t microseconds);
    // Makes now() fail until called again with false.
    void setFailing(bool failing) { m_failing = failing; }

private:
    int64_t m_microseconds = 1000 * 1000000LL;
    bool m_failing = false;
};
