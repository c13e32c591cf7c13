#pragma once
// Hands work from worker threads to the main thread. Workers post closures; the
// director drains the queue once per frame on the main thread (tests drain it
// themselves). Closures run in the order they were posted. Workers must never
// touch engine objects themselves: they post a closure that does.
//
// The world reset discards what waits. Work that somebody waits for (a worker
// blocked until its reply is handled) is posted with a `dropped` closure,
// which the discard runs instead of the work, on the main thread, so the
// waiter learns that its work will never run.
#include <functional>
#include <mutex>
#include <vector>

class CCMainThreadQueue {
public:
    static CCMainThreadQueue* sharedQueue();

    // Any thread. `dropped`, when given, runs instead of `work` if the queue
    // discards it.
    void post(std::function<void()> work, std::function<void()> dropped = nullptr);
    // Main thread: runs everything posted so far (work posted while draining
    // waits for the next drain). Returns how many closures ran.
    int drain();
    // Main thread: drops what waits without running it (each dropped closure
    // given runs instead); how many were dropped.
    int discard();
    // Any thread: whether work is waiting.
    bool empty();
    // Any thread: how many closures wait.
    int size();

private:
    struct Work {
        std::function<void()> run;
        std::function<void()> dropped;
    };
    std::mutex m_mutex;
    std::vector<Work> m_pending;
};
