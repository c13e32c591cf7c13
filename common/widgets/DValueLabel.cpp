#include "common/widgets/DValueLabel.h"

#include <algorithm>

#include "common/SaturateToInt.h"

int DValueCount::stepsFor(const float* duration) {
    if (!duration || !(*duration > 0.f))
        return 0;
    // A small epsilon so 0.6 s counts as 18 frames, not 17.999 of them.
    return static_cast<int>(*duration / (1.f / 30.f) + 1e-4f);
}

int DValueCount::begin(int d, const float* duration) {
    delta = d;
    done = 0;
    if (d == 0)
        return 0;
    // One unit a step at least: never more steps than units.
    const long long units = delta < 0 ? -delta : delta;
    const int count = static_cast<int>(std::min<long long>(stepsFor(duration), units));
    // A count shorter than one step lands on its target at once.
    steps = std::max(count, 1);
    return count;
}

bool DValueCount::advance(int& shown) {
    if (done >= steps)
        return false;
    ++done;
    // The value truncated toward zero, as a count of whole units shows it.
    shown = saturateToInt((static_cast<long long>(base) * steps + delta * done) / steps);
    return true;
}

int DValueCount::target() const {
    return saturateToInt(static_cast<long long>(base) + delta);
}

void DValueCount::settle(int v) {
    base = v;
    done = 0;
}
