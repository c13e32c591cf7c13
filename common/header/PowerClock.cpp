#include "common/header/PowerClock.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/SaturateToInt.h"
#include "engine/support/CCWorldReset.h"

namespace {

// Multiples of 600 in (low, high], with 0 counted as a mark.
long long marksBetween(long long low, long long high) {
    if (high < 0 || high <= low)
        return 0;
    auto floorDiv = [](long long a) {
        return a >= 0 ? a / PowerClock::kSecondsPerPoint
                      : -((-a + PowerClock::kSecondsPerPoint - 1) / PowerClock::kSecondsPerPoint);
    };
    return floorDiv(high) - floorDiv(std::max(low, -1LL));
}

// Seconds until `missing` points have come: the record's figures may be any
// int, so the count is worked out wide and held to what the countdown holds.
long long secondsFor(long long missing) {
    return missing * PowerClock::kSecondsPerPoint;
}

int countdownOf(long long seconds) {
    return static_cast<int>(std::clamp<long long>(seconds, -1, INT_MAX));
}

} // namespace

PowerClock& PowerClock::shared() {
    static PowerClock clock;
    ccRegisterWorldPurge("PowerClock", kCCPurgeCommon, [] { clock = PowerClock(); });
    return clock;
}

void PowerClock::keepCounting() {
    if (power >= powerMax)
        countdown = -1;
    else if (countdown < 1)
        // Points were due that the record does not show: count the next
        // ones from now rather than stall.
        countdown = countdownOf(secondsFor(static_cast<long long>(powerMax) - power));
}

void PowerClock::startFirst(int recordPower, int recordMax, long long elapsed) {
    power = recordPower;
    powerMax = recordMax;
    const long long left = secondsFor(static_cast<long long>(powerMax) - power) - std::max(0LL, elapsed);
    countdown = countdownOf(left);
    keepCounting();
}

int PowerClock::catchUp(int recordPower, int recordMax, long long elapsed) {
    const bool resting = countdown < 0;
    power = recordPower;
    powerMax = recordMax;
    elapsed = std::max(0LL, elapsed);
    if (resting && power < powerMax) {
        // Spent where this clock did not see it (the server's record read
        // again) while it rested full: counted from the record's stamp as a
        // spend counts, the next point a whole period after it.
        countdown = countdownOf(secondsFor(static_cast<long long>(powerMax) - power) - 1 - elapsed);
        keepCounting();
        return power;
    }
    if (power < powerMax && countdown >= 0) {
        const long long due = marksBetween(countdown - elapsed, countdown);
        power = static_cast<int>(std::min<long long>(powerMax, power + due));
    }
    const long long left = static_cast<long long>(countdown) - elapsed;
    countdown = static_cast<int>(std::max(left, -1LL));
    keepCounting();
    return power;
}

PowerClock::Tick PowerClock::tick() {
    if (power >= powerMax) {
        countdown = -1;
        return Tick::Idle;
    }
    if (countdown < 0)
        return Tick::Idle;
    if (countdown % kSecondsPerPoint == 0) {
        ++power;
        if (power >= powerMax)
            return Tick::Full;
        --countdown;
        return Tick::Point;
    }
    --countdown;
    return Tick::Counted;
}

void PowerClock::spend(int n) {
    power = saturateToInt(static_cast<long long>(power) - n);
    countdown = countdownOf(std::max(countdown, -1) + secondsFor(n));
    keepCounting();
}

void PowerClock::raiseMax(int delta) {
    powerMax = saturateToInt(static_cast<long long>(powerMax) + delta);
    power = powerMax;
    countdown = -1;
}

std::string PowerClock::countdownText(int countdown) {
    const int r = std::max(countdown, 0) % kSecondsPerPoint;
    char text[32];
    std::snprintf(text, sizeof text, "TIME %.2d:%.2d", r / 60, r % 60);
    return text;
}

float PowerClock::percent() const {
    if (powerMax <= 0)
        return 0.f;
    const float p = static_cast<float>(power) * 100.f / static_cast<float>(powerMax);
    return p > 99.f ? 99.5f : p;
}
