/*
 * Keeps posted closures in a mutex-guarded vector that drain and discard each take over whole,
 * then work through in posting order.
 */
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCWorldReset.h"

CCMainThreadQueue* CCMainThreadQueue::sharedQueue() {
    static CCMainThreadQueue s_queue;
    // The static initialiser registers the purge once, however often the queue is fetched.
    static bool registered = [] {
        // Work still queued belongs to the test that queued it.
        ccRegisterWorldPurge("CCMainThreadQueue", kCCPurgeScenes, [] { sharedQueue()->discard(); });
        return true;
    }();
    (void)registered;
    return &s_queue;
}

void CCMainThreadQueue::post(std::function<void()> work, std::function<void()> dropped) {
    if (!work)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back({std::move(work), std::move(dropped)});
}

int CCMainThreadQueue::drain() {
    std::vector<Work> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap keeps the lock short: closures run after it is freed, so they can post again
        // without deadlock, and their new work lands in m_pending, not in the batch being walked.
        batch.swap(m_pending);
    }
    for (Work& work : batch)
        work.run();
    return static_cast<int>(batch.size());
}

int CCMainThreadQueue::discard() {
    std::vector<Work> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // As in drain, the dropped closures run unlocked and may use the queue.
        batch.swap(m_pending);
    }
    for (Work& work : batch)
        if (work.dropped)
            work.dropped();
    return static_cast<int>(batch.size());
}

bool CCMainThreadQueue::empty() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.empty();
}

int CCMainThreadQueue::size() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_pending.size());
}
