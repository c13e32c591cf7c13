/*
 * Runs submitted jobs on detached threads that are started on demand and then reused. submit()
 * queues a job and may start a worker; workLoop() takes jobs from the front and runs them with the
 * lock released. Detached threads cannot be joined, so the destructor waits for m_running to reach
 * zero.
 */
#include "net/http/TransferPool.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/support/CCLog.h"
#include "net/http/CurlHttp.h"

TransferPool& TransferPool::shared() {
    // Never destroyed: its workers wait for work until the process ends.
    static TransferPool* pool = new TransferPool(CurlHttp::globalLocker.getMax());
    return *pool;
}

TransferPool::TransferPool(int workers) : m_size(workers < 1 ? 1 : workers) {}

TransferPool::~TransferPool() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_closing = true;
    m_work.notify_all();
    m_allGone.wait(lock, [this] { return m_running == 0; });
}

bool TransferPool::submit(const void* key, std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A notified worker still counts as idle until it wakes, so idle workers are weighed against
    // jobs already queued: with 1 idle and 1 queued, that worker is spoken for and another is
    // started.
    if (m_idle <= static_cast<int>(m_queue.size()) && m_workers < m_size) {
        try {
            std::thread(&TransferPool::workLoop, this).detach();
            ++m_workers;
            ++m_running;
        } catch (const std::system_error& error) {
            CCLOGERROR("TransferPool: cannot start a worker: %s", error.what());
            if (m_workers == 0)
                return false;
        }
    }
    m_queue.push_back(Job{key, std::move(job)});
    m_work.notify_one();
    return true;
}

bool TransferPool::withdraw(const void* key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job& job) { return job.key == key; });
    if (found == m_queue.end())
        return false;
    m_queue.erase(found);
    return true;
}

int TransferPool::queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

int TransferPool::workers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workers;
}

void TransferPool::workLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        ++m_idle;
        m_work.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        --m_idle;
        // Closing alone does not end the loop: jobs still queued are run first.
        if (m_queue.empty())
            break; // closing
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        job.run();
        job.run = nullptr; // whatever the job held goes before the lock is taken again
        lock.lock();
    }
    --m_running;
    // Notified with the mutex held, so the destructor cannot finish and destroy m_allGone during
    // this call.
    m_allGone.notify_all();
}
