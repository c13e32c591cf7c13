#include "net/http/ReplyWait.h"

#include <chrono>
#include <thread>

#include "engine/platform/CCClock.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/headless/CCStopSignals.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/http/CurlHttp.h"
#include "net/http/ReplyPacer.h"

ReplyWait::ReplyWait(CCClock* clock, double latency, double maxWallSeconds)
    : m_pClock(clock), m_latency(latency), m_maxWallSeconds(maxWallSeconds) {}

ReplyWait::~ReplyWait() {
    if (m_pacer)
        CurlHttp::setReplyPacer(nullptr);
}

void ReplyWait::paceReplies() {
    if (m_pacer)
        return;
    m_pacer = std::make_unique<ReplyPacer>(m_pClock, m_latency);
    CurlHttp::setReplyPacer(m_pacer.get());
}

void ReplyWait::beforeClockMoves(double step) {
    if (m_pacer) {
        waitForPacedReply(step);
        keepPaceWithAPageBeingDrawn(step);
        return;
    }
    // Every transfer counts, resource downloads outside the request list too.
    if (CurlHttp::getLiveCount() == 0) {
        m_busySince = -1;
        m_gaveUp = false;
        return;
    }
    if (m_gaveUp)
        return;
    cc_timeval reading{};
    if (!m_pClock->now(&reading))
        return;
    const double now = double(reading.tv_sec) + double(reading.tv_usec) / 1e6;
    if (m_busySince < 0)
        m_busySince = now;
    if (now - m_busySince < m_latency)
        return;
    // A reply handed to the main thread is handled by the next frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_maxWallSeconds);
    CCMainThreadQueue* queue = CCMainThreadQueue::sharedQueue();
    while (CurlHttp::getLiveCount() > 0 && queue->empty() && !(m_heldBack && m_heldBack()) &&
           !CCStopSignals::requested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    m_gaveUp = CurlHttp::getLiveCount() > 0 && queue->empty() && !(m_heldBack && m_heldBack());
}

bool ReplyWait::mainThreadNeeded() {
    return CurlHttp::placesAwaitMainThread() || CCStopSignals::requested();
}

void ReplyWait::keepPaceWithAPageBeingDrawn(double step) {
    // A page is drawn by a process of its own, on the wall clock, and its
    // deadline is counted in game time: stepped as fast as the machine can,
    // a page drawn in a second would pass its deadline a hundred frames in.
    if (step > 0 && CCHtmlPainter::drawingCount() > 0 && !CCStopSignals::requested())
        std::this_thread::sleep_for(std::chrono::duration<double>(step));
}

void ReplyWait::waitForPacedReply(double step) {
    // The frame the clock moves to must find every reply due by then posted.
    const double frameTime = m_pacer->now() + step;
    for (;;) {
        const std::optional<ReplyPacer::Awaited> awaited = m_pacer->earliestAwaited();
        if (!awaited || awaited->dueAt > frameTime)
            return;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(m_maxWallSeconds);
        while (m_pacer->awaits(awaited->ticket) && std::chrono::steady_clock::now() < deadline &&
               !mainThreadNeeded())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The reply cannot come before the main thread has taken others (or
        // the run is to end): the frame goes on, and the reply is handled at
        // the first frame after it comes, a little late in game time.
        if (m_pacer->awaits(awaited->ticket) && mainThreadNeeded())
            return;
        if (m_pacer->awaits(awaited->ticket)) {
            // Past the longest wait the clock runs on; the reply is handled
            // whenever it comes.
            CCLOGWARN("ReplyWait: no reply after %.0f s on the wall clock; game time runs on",
                      m_maxWallSeconds);
            m_pacer->forget(awaited->ticket);
        }
    }
}
