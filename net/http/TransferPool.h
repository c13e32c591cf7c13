#pragma once
// TransferPool: the fixed set of worker threads that run the delegated HTTP
// transfers, one job at a time each, in the order they were submitted.
//
// A thread per request would let a long list of requests (a resource index of
// thousands of files) start thousands of threads that only queue at the gate;
// the pool keeps that queue as plain data instead. Workers are made when work
// arrives and there is no idle one, up to the pool's size, and then live for
// the process at the normal scheduling priority.
//
// Any thread. Jobs must not wait for other jobs of the same pool.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TransferPool {
public:
    // The pool of the game's transfers: as many workers as the transfer gate
    // has places (CurlHttp::globalLocker).
    static TransferPool& shared();

    explicit TransferPool(int workers);
    // Only pools whose workers have nothing left to do may be destroyed.
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    // Queues a job; `key` names it for withdraw(). False when no worker could
    // be started at all (the job is then not queued).
    bool submit(const void* key, std::function<void()> job);
    // Takes a job that has not started yet out of the queue; true when it was
    // still queued (it will not run).
    bool withdraw(const void* key);

    // Jobs waiting for a worker, and workers made so far.
    int queued();
    int workers();

private:
    struct Job {
        const void* key;
        std::function<void()> run;
    };
    void workLoop();

    const int m_size;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<Job> m_queue;
    int m_workers = 0;
    int m_idle = 0;
    bool m_closing = false;
    int m_running = 0; // worker loops still inside workLoop
    std::condition_variable m_allGone;
};
