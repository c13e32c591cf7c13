/*
 * Drives the program in turns: dispatch the source's events, offer the current refresh to each
 * display link, then wait until the earliest link is due or the deadline comes. Time is counted in
 * microseconds from an origin taken at the first clock reading, and that one grid serves the
 * links, the waits and the deadlines. run() and runFor() differ only in the deadline they pass to
 * runUntil(), where a negative one means none.
 */
#include "engine/platform/CCRunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/CCDisplayLink.h"
#include "engine/support/CCWorldReset.h"

namespace {
constexpr int64_t kMicrosPerSecond = 1000000;
// How long a turn waits when no link is scheduled: events still get handled.
constexpr double kIdleWaitSeconds = 0.1;
} // namespace

CCRunLoop* CCRunLoop::mainRunLoop() {
    static CCRunLoop* s_loop = [] {
        // The purge resets the loop's state but keeps the object, so pointers to it stay good. The
        // lambda looks the loop up when the purge runs, since the static is still being
        // initialised here.
        ccRegisterWorldPurge("CCRunLoop", kCCPurgeEngine + 50, [] {
            CCRunLoop* loop = mainRunLoop();
            while (!loop->m_links.empty())
                loop->removeDisplayLink(loop->m_links.back());
            loop->setClock(nullptr);
            loop->setSource(nullptr);
            loop->m_bRunning = loop->m_bStopRequested = false;
        });
        return new CCRunLoop();
    }();
    return s_loop;
}

void CCRunLoop::setClock(CCClock* clock) {
    m_pClock = clock;
    m_bHaveOrigin = false;
    m_nLastElapsed = 0;
}

// Without a clock of its own the loop reads the shared wall clock. On failure *out is left
// untouched.
bool CCRunLoop::readMicroseconds(int64_t* out) {
    cc_timeval now;
    CCClock* clock = m_pClock ? m_pClock : CCWallClock::sharedClock();
    if (!clock->now(&now))
        return false;
    *out = now.tv_sec * kMicrosPerSecond + now.tv_usec;
    return true;
}

int64_t CCRunLoop::elapsedMicroseconds() {
    int64_t now = 0;
    // A failed reading makes time stand still at the last value instead of jumping.
    if (!readMicroseconds(&now))
        return m_nLastElapsed;
    if (!m_bHaveOrigin) {
        m_bHaveOrigin = true;
        m_nOrigin = now;
    }
    int64_t elapsed = now - m_nOrigin;
    if (elapsed < m_nLastElapsed) {
        // The wall clock was set back: carry on from where the grid was rather
        // than waiting for the clock to catch up again.
        m_nOrigin = now - m_nLastElapsed;
        elapsed = m_nLastElapsed;
    }
    m_nLastElapsed = elapsed;
    return elapsed;
}

// At 60 refreshes a second, refresh 1 is at (1000000 + 59) / 60 = 16667 µs, and currentRefresh()
// gives 1 there. Rounded down to 16666 it would still give 0, and the loop would wake just before
// the link is due.
int64_t CCRunLoop::refreshTime(int64_t refresh) {
    // Rounded up, so that the clock has really reached the refresh at this time.
    return (refresh * kMicrosPerSecond + CCDisplayLink::kRefreshesPerSecond - 1) /
           CCDisplayLink::kRefreshesPerSecond;
}

int64_t CCRunLoop::currentRefresh() {
    return elapsedMicroseconds() * CCDisplayLink::kRefreshesPerSecond / kMicrosPerSecond;
}

void CCRunLoop::addDisplayLink(CCDisplayLink* link) {
    if (!link || std::find(m_links.begin(), m_links.end(), link) != m_links.end())
        return;
    link->retain();
    m_links.push_back(link);
}

void CCRunLoop::removeDisplayLink(CCDisplayLink* link) {
    auto it = std::find(m_links.begin(), m_links.end(), link);
    if (it == m_links.end())
        return;
    // Erased before the release, so the list never holds a pointer to a link that the release may
    // have destroyed.
    m_links.erase(it);
    link->release();
}

void CCRunLoop::runOnce() {
    if (m_pSource)
        m_pSource->dispatchEvents();
    if (m_bStopRequested)
        return;
    // A target may add or remove links while it runs: fire from a snapshot that
    // keeps each link alive until the turn is over.
    std::vector<CCDisplayLink*> due = m_links;
    for (CCDisplayLink* link : due)
        link->retain();
    // Read once, so that all links of a turn are offered the same refresh however long the earlier
    // ones take. A link added during the turn first gets its chance in the next one.
    int64_t refresh = currentRefresh();
    for (CCDisplayLink* link : due)
        if (!m_bStopRequested)
            link->fireIfDue(refresh);
    for (CCDisplayLink* link : due)
        link->release();
}

// With now at 10000 µs and a link due at 16667 the wait is 0.006667 s; a deadline of 12000 cuts it
// to 0.002 s. A wake of -1 means that nothing has been found yet.
double CCRunLoop::secondsToNextWake(int64_t deadline) {
    int64_t now = elapsedMicroseconds();
    int64_t wake = -1;
    for (CCDisplayLink* link : m_links) {
        int64_t due = refreshTime(link->getNextRefresh());
        if (wake < 0 || due < wake)
            wake = due;
    }
    if (deadline >= 0 && (wake < 0 || deadline < wake))
        wake = deadline;
    if (wake < 0)
        return kIdleWaitSeconds;
    return wake <= now ? 0.0 : double(wake - now) / kMicrosPerSecond;
}

void CCRunLoop::wait(double seconds) {
    if (m_pSource) {
        m_pSource->waitEvents(seconds);
        return;
    }
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void CCRunLoop::runUntil(int64_t deadline) {
    if (m_bRunning)
        return; // no nested loops
    m_bRunning = true;
    // Cleared on entry, so a stop() made before the loop starts does not end it.
    m_bStopRequested = false;
    while (!m_bStopRequested) {
        runOnce();
        if (m_bStopRequested || (deadline >= 0 && elapsedMicroseconds() >= deadline))
            break;
        double seconds = secondsToNextWake(deadline);
        if (seconds > 0)
            wait(seconds);
    }
    m_bRunning = false;
    m_bStopRequested = false;
}

void CCRunLoop::run() {
    runUntil(-1);
}

void CCRunLoop::runFor(double seconds) {
    int64_t span = static_cast<int64_t>(seconds * kMicrosPerSecond);
    // A negative span counts as zero: one turn still runs, then the deadline has been reached.
    runUntil(elapsedMicroseconds() + std::max<int64_t>(span, 0));
}
