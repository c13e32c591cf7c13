// The memory the requests being read share: large shares fill it only up to
// what is kept for small ones, a share that cannot grow holds what it held
// and is marked refused, and what a share gives back is room for the next.
#include "tools/fixture-server/RequestMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr size_t kMiB = 1u << 20;

TEST(RequestMemoryTest, LargeSharesLeaveTheLastRoomToSmallOnes) {
    const size_t most = 64 * kMiB;
    // Four of them leave less than a small share's room to large ones.
    const size_t large = 11 * kMiB;
    const size_t small = RequestMemory::kSmallShare;
    const struct {
        const char* what;
        size_t larges; // large shares held first
        size_t wanted; // then one share of this much
        bool granted;
    } cases[] = {
        {"a large share beside room for it", 1, large, true},
        {"a large share past what is kept for small ones", 4, large, false},
        {"a small share beside the large ones", 4, small, true},
        {"a small share growing large beside them", 4, small + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestMemory memory(most);
        std::vector<std::unique_ptr<RequestMemory::Share>> held;
        for (size_t i = 0; i < c.larges; ++i) {
            held.push_back(std::make_unique<RequestMemory::Share>(&memory));
            ASSERT_TRUE(held.back()->hold(large)) << i;
        }
        RequestMemory::Share share(&memory);
        ASSERT_TRUE(share.hold(1024));
        EXPECT_EQ(share.hold(c.wanted), c.granted);
        EXPECT_EQ(share.refused(), !c.granted);
        EXPECT_EQ(share.held(), c.granted ? c.wanted : 1024u);
        EXPECT_EQ(memory.held(), c.larges * large + share.held());
        EXPECT_LE(memory.mostHeld(), most);
    }
}

TEST(RequestMemoryTest, WhatAShareGivesBackIsRoomForTheNext) {
    RequestMemory memory(64 * kMiB);
    const size_t large = 40 * kMiB;
    {
        RequestMemory::Share first(&memory);
        ASSERT_TRUE(first.hold(large));
        RequestMemory::Share second(&memory);
        EXPECT_FALSE(second.hold(large));
        // Less always holds, and gives back the rest at once.
        EXPECT_TRUE(first.hold(1024));
        EXPECT_TRUE(second.hold(large));
        EXPECT_EQ(memory.held(), large + 1024);
    }
    EXPECT_EQ(memory.held(), 0u);
    EXPECT_EQ(memory.mostHeld(), large + 1024);
    // A share on no memory holds whatever it is asked to, counted nowhere.
    RequestMemory::Share unbounded(nullptr);
    EXPECT_TRUE(unbounded.hold(1u << 30));
    EXPECT_EQ(memory.held(), 0u);
}

} // namespace
