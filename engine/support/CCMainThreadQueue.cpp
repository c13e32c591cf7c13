#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCWorldReset.h"

CCMainThreadQueue* CCMainThreadQueue::sharedQueue() {
    static CCMainThreadQueue s_queue;
    static bool registered = [] {
        // Work still queued belongs to the test that queued it.
        ccRegisterWorldPurge("CCMainThreadQueue", kCCPurgeScenes, [] { sharedQueue()->discard(); });
        return true;
    }();
    (void)registered;
    return &s_queue;
}

void CCMainThreadQueue::post(std::function<void()> work) {
    if (!work)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(std::move(work));
}

int CCMainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_pending);
    }
    for (auto& work : batch)
        work();
    return static_cast<int>(batch.size());
}

int CCMainThreadQueue::discard() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_pending);
    }
    return static_cast<int>(batch.size());
}

bool CCMainThreadQueue::empty() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.empty();
}
