/*
 * Checks ZXTimesLocker, a gate that lets at most a given number of threads in at once. A thread
 * takes a place with wait(), which blocks while the gate is full, and gives it back with leave().
 * The tests use getWaiting() to know when a thread has queued, so the order of arrival does not
 * depend on scheduling.
 */
#include "net/http/ZXLocker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Polls with a short sleep and has no time limit, so a condition that never comes true keeps the
// test from ending.
void waitUntil(const std::function<bool()>& done) {
    while (!done())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// These also run under ThreadSanitizer.
TEST(ZXTimesLockerTest, NeverAdmitsMoreThanMaxUnderContention) {
    ZXTimesLocker gate(4);
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ASSERT_TRUE(gate.wait());
                const int now = ++inside;
                // Raises the recorded maximum to now. A failed exchange reloads seen: with now 3
                // and seen 2, if another thread has stored 4, the loop ends and the 4 stays.
                int seen = mostInside.load();
                while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                // Counted down before the place is given back; the other way round, the next
                // thread could enter first and be counted as a fifth.
                --inside;
                gate.leave();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // How many met inside depends on the machine's cores and scheduling; only
    // the upper bound is the gate's promise.
    EXPECT_LE(mostInside.load(), 4);
    EXPECT_EQ(gate.getCount(), 0);
    EXPECT_EQ(gate.getWaiting(), 0);
}

TEST(ZXTimesLockerTest, AdmitsMaxAtOnce) {
    // Each holder stays inside until all four are in: the gate must let them
    // meet there, however slowly the threads are scheduled.
    ZXTimesLocker gate(4);
    std::atomic<int> inside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            ASSERT_TRUE(gate.wait());
            ++inside;
            waitUntil([&] { return inside.load() == 4; });
            gate.leave();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(inside.load(), 4);
    EXPECT_EQ(gate.getCount(), 0);
}

TEST(ZXTimesLockerTest, WaitersEnterInArrivalOrder) {
    ZXTimesLocker gate(1);
    ASSERT_TRUE(gate.wait());
    std::mutex orderMutex;
    std::vector<char> order;
    std::vector<std::thread> threads;
    for (char name : {'a', 'b', 'c'}) {
        // The next thread starts only when this one is queued, which fixes the order as a, b, c.
        // The main thread holds the only place meanwhile.
        const int queuedBefore = gate.getWaiting();
        threads.emplace_back([&, name] {
            gate.wait();
            {
                std::lock_guard<std::mutex> lock(orderMutex);
                order.push_back(name);
            }
            gate.leave();
        });
        waitUntil([&] { return gate.getWaiting() == queuedBefore + 1; });
    }
    gate.leave();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c'}));
}

TEST(ZXTimesLockerTest, AnAbandonedWaiterLeavesWithoutAPlaceAndBlocksNobody) {
    ZXTimesLocker gate(1);
    ASSERT_TRUE(gate.wait());
    std::atomic<bool> abandon{false};
    std::atomic<int> result{-1};
    std::thread head([&] { result = gate.wait(&abandon) ? 1 : 0; });
    waitUntil([&] { return gate.getWaiting() == 1; });
    std::atomic<bool> secondEntered{false};
    std::thread second([&] {
        gate.wait();
        secondEntered = true;
        gate.leave();
    });
    waitUntil([&] { return gate.getWaiting() == 2; });

    // The flag is set before the wake-up, so the woken waiter finds it set and returns false.
    abandon = true;
    gate.wakeWaiters();
    head.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(gate.getCount(), 1); // still the first holder's place only

    // The second thread gets this place although it had queued behind the one that gave up.
    gate.leave();
    second.join();
    EXPECT_TRUE(secondEntered.load());
    EXPECT_EQ(gate.getCount(), 0);
}

} // namespace
