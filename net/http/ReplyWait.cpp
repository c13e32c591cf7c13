#include "net/http/ReplyWait.h"

#include <chrono>
#include <thread>

#include "engine/platform/CCClock.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/http/CurlHttp.h"

void ReplyWait::beforeClockMoves() {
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
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    m_gaveUp = CurlHttp::getLiveCount() > 0 && queue->empty() && !(m_heldBack && m_heldBack());
}
