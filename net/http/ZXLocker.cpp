/*
 * Admits callers in arrival order while fewer than m_max places are taken. Each wait() queues a
 * condition variable from its own stack; leave() frees a place and wakes the head, and an admitted
 * waiter wakes the next one in turn.
 */
#include "net/http/ZXLocker.h"

#include <algorithm>

ZXTimesLocker::ZXTimesLocker(int max) : m_max(max < 1 ? 1 : max) {}

bool ZXTimesLocker::wait(const std::atomic<bool>* abandon) {
    std::condition_variable turn;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.push_back(Waiter{&turn, abandon});
    auto isHead = [&] { return m_queue.front().turn == &turn; };
    turn.wait(lock, [&] {
        if (abandon && abandon->load())
            return true;
        return isHead() && m_count < m_max;
    });
    // The sleep ends for two reasons, so the outcome is worked out again here; a raised flag wins
    // even when a place is free.
    const bool admitted = isHead() && m_count < m_max && !(abandon && abandon->load());
    // An abandoning waiter may stand anywhere in the queue, hence the search. The entry must go
    // before `turn` leaves scope, or a later wake would use a dead condition.
    m_queue.erase(
        std::find_if(m_queue.begin(), m_queue.end(), [&](const Waiter& w) { return w.turn == &turn; }));
    if (admitted)
        ++m_count;
    // The next in line may be able to enter too (or the head just left).
    wakeHeadIfFree();
    return admitted;
}

void ZXTimesLocker::leave() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count > 0)
        --m_count;
    wakeHeadIfFree();
}

void ZXTimesLocker::wakeHeadIfFree() {
    if (!m_queue.empty() && m_count < m_max)
        m_queue.front().turn->notify_one();
}

void ZXTimesLocker::wake(const std::atomic<bool>* abandon) {
    // Taking the mutex orders the caller's flag write before the waiter's check.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Waiter& waiter : m_queue)
        if (waiter.abandon == abandon)
            waiter.turn->notify_one();
}

void ZXTimesLocker::wakeWaiters() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Waiter& waiter : m_queue)
        waiter.turn->notify_one();
}

int ZXTimesLocker::getCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

int ZXTimesLocker::getWaiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}
