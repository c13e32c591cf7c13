#pragma once
// Hands work from worker threads to the main thread. Workers post closures; the
// director drains the queue once per frame on the main thread (tests drain it
// themselves). Closures run in the order they were posted. Workers must never
// touch engine objects themselves: they post a closure that does.
#include <functional>
#include <mutex>
#include <vector>

class CCMainThreadQueue {
public:
    static CCMainThreadQueue* sharedQueue();

    // Any thread.
    void post(std::function<void()> work);
    // Main thread: runs everything posted so far (work posted while draining
    // waits for the next drain). Returns how many closures ran.
    int drain();
    // Drops what waits without running it; how many were dropped.
    int discard();
    // Any thread: whether work is waiting.
    bool empty();

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};
