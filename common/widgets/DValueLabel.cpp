#include "common/widgets/DValueLabel.h"

#include <algorithm>
#include <cmath>

#include "common/SaturateToInt.h"

int DValueCount::stepsFor(const float* duration) {
    if (!duration || !(*duration > 0.f))
        return 0;
    // A small epsilon so 0.6 s counts as 18 frames, not 17.999 of them.
    return static_cast<int>(*duration / (1.f / 30.f) + 1e-4f);
}

int DValueCount::begin(int d, const float* duration) {
    delta = d;
    if (d == 0)
        return 0;
    const double units = std::fabs(delta);
    const int steps = static_cast<int>(std::min<double>(stepsFor(duration), units));
    // A count shorter than one step lands on its target at once.
    const int n = std::max(steps, 1);
    step = std::copysign(std::max(1.0, units / n), delta);
    return steps;
}

bool DValueCount::advance(int& shown) {
    current += step;
    const double end = static_cast<double>(base) + delta;
    const bool passed = delta >= 0 ? current > end : current < end;
    if (passed)
        return false;
    shown = saturateToInt(current);
    return true;
}

int DValueCount::target() const {
    return saturateToInt(static_cast<double>(base) + delta);
}

void DValueCount::settle(int v) {
    base = v;
    current = v;
}
