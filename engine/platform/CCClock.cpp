/*
 * Gives the director its time, either from the system's clock or from a counter of microseconds
 * that moves only when told to.
 */
#include "engine/platform/CCClock.h"

#include <sys/time.h>

#include <cmath>

bool CCWallClock::now(cc_timeval* out) {
    timeval tv;
    if (gettimeofday(&tv, nullptr) != 0)
        return false;
    out->tv_sec = tv.tv_sec;
    out->tv_usec = tv.tv_usec;
    return true;
}

CCWallClock* CCWallClock::sharedClock() {
    static CCWallClock s_clock;
    return &s_clock;
}

bool CCManualClock::now(cc_timeval* out) {
    if (m_failing)
        return false;
    // Floor division so that times before the epoch still read as a valid pair.
    int64_t sec = m_microseconds / 1000000;
    int64_t usec = m_microseconds % 1000000;
    if (usec < 0) {
        // A count of -1 divides into 0 s and -1 us; the borrow makes it -1 s and 999999 us.
        usec += 1000000;
        sec -= 1;
    }
    out->tv_sec = sec;
    out->tv_usec = usec;
    return true;
}

void CCManualClock::advance(double seconds) {
    // Rounds where a plain cast would truncate: 1/60 s moves the clock by 16667 us, not 16666.
    advanceMicroseconds(static_cast<int64_t>(std::llround(seconds * 1e6)));
}

void CCManualClock::advanceMicroseconds(int64_t microseconds) {
    m_microseconds += microseconds;
}
