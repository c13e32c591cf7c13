/*
 * Checks the game's random source: sequences that repeat for a seed, two streams that do not
 * disturb each other, and ranges that keep their bounds. Most tests seed a source, draw from it
 * and compare with a second run or with known numbers. The shared source outlives a test, so the
 * fixture resets the world afterwards.
 */
#include "common/GameRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/support/CCWorldReset.h"

namespace {

// The stream is taken by reference because drawing must move it on; a copy would give the same
// numbers at the next call.
std::vector<uint32_t> draws(GameRandomStream& stream, int count) {
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(stream.next());
    return out;
}

class GameRandomTest : public ::testing::Test {
protected:
    void TearDown() override { ccResetWorld(); }
};

TEST_F(GameRandomTest, OneSeedGivesOneSequencePerStream) {
    GameRandom* random = GameRandom::shared();
    random->seed(2024);
    const std::vector<uint32_t> logic = draws(random->logic(), 8);
    const std::vector<uint32_t> looks = draws(random->looks(), 8);
    // One seed feeds both streams, yet they must not run in step.
    EXPECT_NE(logic, looks);

    random->seed(2024);
    EXPECT_EQ(draws(random->logic(), 8), logic);
    random->seed(2025);
    EXPECT_NE(draws(random->logic(), 8), logic);
}

// A fixed seed gives the same numbers on every machine and standard library:
// these are xoshiro128** draws from a state that splitmix64 made of the seed,
// worked out apart from the game's code.
TEST_F(GameRandomTest, AFixedSeedGivesKnownNumbers) {
    GameRandomStream one(1);
    EXPECT_EQ(draws(one, 4), (std::vector<uint32_t>{0x650941baU, 0x54d30301U, 0x25d2f321U, 0x3fabdca9U}));
    GameRandomStream year(2024);
    EXPECT_EQ(draws(year, 4), (std::vector<uint32_t>{556154494U, 1372792983U, 3370363828U, 135476211U}));
}

TEST_F(GameRandomTest, LooksDrawsLeaveTheLogicSequenceAlone) {
    GameRandom* random = GameRandom::shared();
    random->seed(77);
    const std::vector<uint32_t> quiet = draws(random->logic(), 16);

    random->seed(77);
    std::vector<uint32_t> busy;
    for (int i = 0; i < 16; ++i) {
        // Between logic draws come 0 to 4 looks draws, 30 in all; a state shared by the streams
        // would shift the logic numbers.
        for (int frame = 0; frame < i % 5; ++frame)
            random->looks().below(360);
        busy.push_back(random->logic().next());
    }
    EXPECT_EQ(busy, quiet);

    // Reseeding one stream keeps the other's place.
    random->seed(77);
    random->logic().next();
    // Copying the stream allows a look two draws ahead without moving the real one, which still
    // has its first number to give.
    const uint32_t secondLooks = [&] {
        GameRandomStream copy = random->looks();
        copy.next();
        return copy.next();
    }();
    random->looks().next();
    random->seed(RandomStream::Logic, 5);
    EXPECT_EQ(random->looks().next(), secondLooks);
}

TEST_F(GameRandomTest, RangesHoldTheirBounds) {
    GameRandomStream stream(9);
    // Gathering the values shows that all six turn up, which the bound check alone would not.
    std::set<uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const uint32_t value = stream.below(6);
        ASSERT_LT(value, 6u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(stream.below(0), 0u);
    EXPECT_EQ(stream.below(1), 0u);

    std::set<int> between;
    for (int i = 0; i < 500; ++i) {
        const int a = stream.between(-2, 2);
        // Bounds may come in either order, and both ends belong to the range, hence five values
        // from -2 to 2.
        const int b = stream.between(2, -2);
        ASSERT_TRUE(a >= -2 && a <= 2 && b >= -2 && b <= 2);
        between.insert(a);
    }
    EXPECT_EQ(between.size(), 5u);
    EXPECT_EQ(stream.between(4, 4), 4);
    stream.between(INT_MIN, INT_MAX); // the whole range neither overflows nor loops

    for (int i = 0; i < 1000; ++i) {
        const float u = stream.unit();
        // 1.0 must stay out: the highest 32-bit draw, turned into a float, rounds up to 2^32, so a
        // plain division by 2^32 would reach it.
        ASSERT_TRUE(u >= 0.0f && u < 1.0f) << u;
    }
}

TEST_F(GameRandomTest, WorldResetDropsTheSeededSource) {
    GameRandom::shared()->seed(42);
    EXPECT_EQ(GameRandom::shared()->logic().seed(), 42u);
    // shared() is asked again after this; a pointer kept from before would belong to the dropped
    // source.
    ccResetWorld();
    // A new source, seeded from the system.
    EXPECT_NE(GameRandom::shared()->logic().seed(), 42u);
}

} // namespace
