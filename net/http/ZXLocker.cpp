#include "net/http/ZXLocker.h"

#include <algorithm>

ZXTimesLocker::ZXTimesLocker(int max) : m_max(max < 1 ? 1 : max) {}

bool ZXTimesLocker::wait(const std::atomic<bool>* abandon) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    m_queue.push_back(ticket);
    m_changed.wait(lock, [&] {
        if (abandon && abandon->load())
            return true;
        return m_queue.front() == ticket && m_count < m_max;
    });
    const bool admitted = m_queue.front() == ticket && m_count < m_max && !(abandon && abandon->load());
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
    if (admitted)
        ++m_count;
    // The next in line may be able to enter too (or the head just left).
    m_changed.notify_all();
    return admitted;
}

void ZXTimesLocker::leave() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count > 0)
            --m_count;
    }
    m_changed.notify_all();
}

void ZXTimesLocker::wakeWaiters() {
    // Taking the mutex orders the caller's flag write before the waiters' check.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_changed.notify_all();
}

int ZXTimesLocker::getCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

int ZXTimesLocker::getWaiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}
