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
// head of the queue and fewer than max places are taken. Each waiter sleeps on
// a condition of its own and is woken only when it may enter (or leave), so a
// long queue costs nothing at every change.
class ZXTimesLocker : public ZXLocker {
public:
    explicit ZXTimesLocker(int max);

    // Enter the gate. With `abandon`, a waiter whose flag turns true leaves the
    // queue without a place (returns false); whoever sets the flag must call
    // wake(flag) (or wakeWaiters()) so the waiter sees it. Returns true once a
    // place is taken.
    bool wait(const std::atomic<bool>* abandon = nullptr);
    // Give a place back (only after a successful wait).
    void leave();
    // Wakes the waiter that waits with this abandon flag, if any.
    void wake(const std::atomic<bool>* abandon);
    // Wakes every waiter so it can look at its abandon flag again.
    void wakeWaiters();

    int getMax() const { return m_max; }
    // Places taken now.
    int getCount();
    // People queued for a place now.
    int getWaiting();

private:
    struct Waiter {
        std::condition_variable* turn;
        const std::atomic<bool>* abandon;
    };
    // With the mutex held: wakes the head of the queue when it may enter.
    void wakeHeadIfFree();

    const int m_max;
    int m_count = 0;
    std::deque<Waiter> m_queue;
};
