#pragma once
// The server client's locks: ZXLocker, a plain mutex object, and ZXTimesLocker,
// the counting gate that lets at most `max` HTTP transfers run at once.
// Neither is ever held while another of the client's locks is taken.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class ZXLocker {
public:
    ZXLocker() = default;
    virtual ~ZXLocker() = default;
    ZXLocker(const ZXLocker&) = delete;
    ZXLocker& operator=(const ZXLocker&) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    // For std::lock_guard / std::unique_lock.
    std::mutex& mutex() { return m_mutex; }

protected:
    std::mutex m_mutex;
};

// Admission is first come, first served: a waiter enters only when it is at the
// head of the queue and fewer than max places are taken. Waiting blocks on a
// condition instead of polling.
class ZXTimesLocker : public ZXLocker {
public:
    explicit ZXTimesLocker(int max);

    // Enter the gate. With `abandon`, a waiter whose flag turns true leaves the
    // queue without a place (returns false); whoever sets the flag must call
    // wakeWaiters() so the waiter sees it. Returns true once a place is taken.
    bool wait(const std::atomic<bool>* abandon = nullptr);
    // Give a place back (only after a successful wait).
    void leave();
    // Wakes every waiter so it can look at its abandon flag again.
    void wakeWaiters();

    int getMax() const { return m_max; }
    // Places taken now.
    int getCount();
    // People queued for a place now.
    int getWaiting();

private:
    const int m_max;
    int m_count = 0;
    std::uint64_t m_nextTicket = 0;
    std::deque<std::uint64_t> m_queue;
    std::condition_variable m_changed;
};
