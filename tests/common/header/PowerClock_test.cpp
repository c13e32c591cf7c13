// Stamina between server replies: the first header, catching up time away,
// the tick, spending and a level-up, including the stalls the count must not
// fall into.
#include "common/header/PowerClock.h"

#include <climits>

#include <gtest/gtest.h>

#include "engine/support/CCWorldReset.h"

namespace {

class PowerClockTest : public ::testing::Test {
protected:
    void TearDown() override { ccResetWorld(); }
};

TEST_F(PowerClockTest, FirstHeaderCountsFromTheStampWithoutAddingPoints) {
    const struct {
        int power, max;
        long long elapsed;
        int countdown;
        const char* text;
    } cases[] = {
        {15, 20, 100, 2900, "TIME 08:20"},
        {20, 20, 100, -1, "TIME 00:00"},
        {19, 20, 0, 600, "TIME 00:00"},
        {15, 20, -50, 3000, "TIME 00:00"}, // a stamp in the future counts as now
        // Longer away than the stamina needed: the record is the authority
        // for the points, but the countdown must keep running.
        {15, 20, 5000, 3000, "TIME 00:00"},
    };
    for (const auto& c : cases) {
        PowerClock clock;
        clock.startFirst(c.power, c.max, c.elapsed);
        EXPECT_EQ(clock.power, c.power);
        EXPECT_EQ(clock.countdown, c.countdown) << c.power << " " << c.elapsed;
        EXPECT_EQ(clock.countdownText(), c.text) << c.power << " " << c.elapsed;
    }
}

TEST_F(PowerClockTest, CatchingUpAddsAPointForEveryMarkPassed) {
    const struct {
        int power, max, countdown;
        long long elapsed;
        int wantPower, wantCountdown;
    } cases[] = {
        {10, 20, 2900, 1250, 12, 1650}, // marks 2400 and 1800
        {10, 20, 1801, 1250, 13, 551},  // 1800, 1200 and 600: whole 600 s alone would give 2
        {15, 20, 2900, 599, 16, 2301},  // passed 2400
        {15, 20, 2900, 500, 15, 2400},  // on the mark: the next tick brings it
        {15, 20, 2900, 10000, 20, -1},  // capped at the maximum
        {19, 20, 300, 400, 20, -1},     // past 0: full
        {20, 20, -1, 5000, 20, -1},     // full stays full
        {15, 20, -1, 0, 15, 2999},      // full, the record spent since: counts as a spend does
        {15, 20, -1, 100, 15, 2899},    // ... from the record's stamp
        {15, 20, -1, 5000, 15, 3000},   // ... past its whole count: counts again rather than stall
        {15, 20, 200, 300, 16, 2400},   // an inconsistent countdown past 0 does not stall
        {15, 20, 2900, 0, 15, 2900},    // no time away
        {15, 20, 2900, -30, 15, 2900},  // a stamp in the future counts as now
    };
    for (const auto& c : cases) {
        PowerClock clock;
        clock.countdown = c.countdown;
        EXPECT_EQ(clock.catchUp(c.power, c.max, c.elapsed), c.wantPower) << c.countdown << " " << c.elapsed;
        EXPECT_EQ(clock.power, c.wantPower);
        EXPECT_EQ(clock.countdown, c.wantCountdown) << c.countdown << " " << c.elapsed;
    }
}

TEST_F(PowerClockTest, TickBringsPointsAtTheMarksUntilFull) {
    PowerClock clock;
    clock.startFirst(15, 20, 100);
    int ticks = 0;
    int firstPointAt = 0;
    while (clock.power < 20 && ticks < 10000) {
        const PowerClock::Tick t = clock.tick();
        ++ticks;
        if (t == PowerClock::Tick::Point && firstPointAt == 0)
            firstPointAt = ticks;
    }
    EXPECT_EQ(firstPointAt, 501); // the tick that finds 2400
    EXPECT_EQ(ticks, 2901);
    EXPECT_EQ(clock.tick(), PowerClock::Tick::Idle);
    EXPECT_EQ(clock.countdown, -1);
    EXPECT_FALSE(clock.counting());
}

TEST_F(PowerClockTest, SpendingAndLevelUp) {
    PowerClock clock;
    clock.startFirst(20, 20, 0);
    clock.spend(5);
    EXPECT_EQ(clock.power, 15);
    EXPECT_EQ(clock.countdown, 2999);
    EXPECT_EQ(clock.countdownText(), "TIME 09:59");
    for (int i = 0; i < 599; ++i)
        EXPECT_EQ(clock.tick(), PowerClock::Tick::Counted);
    EXPECT_EQ(clock.countdown, 2400);
    EXPECT_EQ(clock.tick(), PowerClock::Tick::Point);
    EXPECT_EQ(clock.power, 16);
    clock.raiseMax(3);
    EXPECT_EQ(clock.power, 23);
    EXPECT_EQ(clock.powerMax, 23);
    EXPECT_EQ(clock.countdown, -1);
}

// A record's stamina may be any int: the countdown and the stamina are held
// to what they hold, never wrapped, however far apart the two figures are.
TEST_F(PowerClockTest, FiguresAtTheEndsOfTheRangeNeverWrap) {
    PowerClock clock;
    clock.startFirst(INT_MIN, INT_MAX, 0);
    EXPECT_EQ(clock.countdown, INT_MAX);
    clock.startFirst(0, 10000000, 0); // ten million points take past an int's seconds
    EXPECT_EQ(clock.countdown, INT_MAX);
    EXPECT_EQ(clock.tick(), PowerClock::Tick::Counted);
    EXPECT_EQ(clock.countdown, INT_MAX - 1);
    clock.catchUp(0, 10000000, 0);
    EXPECT_EQ(clock.countdown, INT_MAX - 1);

    clock.startFirst(INT_MIN, 20, 0);
    clock.spend(INT_MAX);
    EXPECT_EQ(clock.power, INT_MIN);
    EXPECT_EQ(clock.countdown, INT_MAX);
    clock.startFirst(20, 20, 0);
    clock.spend(5000000);
    EXPECT_EQ(clock.power, 20 - 5000000);
    EXPECT_EQ(clock.countdown, INT_MAX);

    clock.startFirst(INT_MAX, INT_MAX, 0);
    clock.raiseMax(INT_MAX);
    EXPECT_EQ(clock.powerMax, INT_MAX);
    EXPECT_EQ(clock.power, INT_MAX);
    clock.raiseMax(INT_MIN);
    EXPECT_EQ(clock.powerMax, -1);
}

TEST_F(PowerClockTest, BarPercentages) {
    const struct {
        int power, max;
        float percent;
    } cases[] = {{0, 20, 0.f}, {10, 20, 50.f}, {199, 200, 99.5f}, {20, 20, 99.5f}, {5, 0, 0.f}};
    for (const auto& c : cases) {
        PowerClock clock;
        clock.power = c.power;
        clock.powerMax = c.max;
        EXPECT_FLOAT_EQ(clock.percent(), c.percent) << c.power << "/" << c.max;
    }
}

TEST_F(PowerClockTest, SharedStateOutlivesHeadersUntilTheWorldResets) {
    PowerClock::shared().startFirst(3, 10, 0);
    PowerClock::shared().creations = 2;
    EXPECT_EQ(PowerClock::shared().power, 3);
    ccResetWorld();
    EXPECT_EQ(PowerClock::shared().creations, 0);
    EXPECT_EQ(PowerClock::shared().countdown, -1);
}

} // namespace
