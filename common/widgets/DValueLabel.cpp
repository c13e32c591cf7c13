#include "common/widgets/DValueLabel.h"

#include <algorithm>
#include <cmath>

int DValueCount::stepsFor(const float* duration) {
    if (!duration || !(*duration > 0.f))
        return 0;
    // A small epsilon so 0.6 s counts as 18 frames, not 17.999 of them.
    return static_cast<int>(*duration / (1.f / 30.f) + 1e-4f);
}

int DValueCount::begin(int d, const float* duration) {
    delta = static_cast<float>(d);
    if (d == 0)
        return 0;
    const float units = std::fabs(delta);
    const int steps = std::min(stepsFor(duration), static_cast<int>(units));
    // A count shorter than one step lands on its target at once.
    const int n = std::max(steps, 1);
    step = std::copysign(std::max(1.f, units / static_cast<float>(n)), delta);
    return steps;
}

bool DValueCount::advance(int& shown) {
    current += step;
    const float end = static_cast<float>(base) + delta;
    const bool passed = delta >= 0 ? current > end : current < end;
    if (passed)
        return false;
    shown = static_cast<int>(current);
    return true;
}

void DValueCount::settle(int v) {
    base = v;
    current = static_cast<float>(v);
}
