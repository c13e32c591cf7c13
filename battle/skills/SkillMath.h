#pragma once
// Conversions the skills share: a double truncated toward zero into an int,
// saturating at the int range instead of wrapping (huge attacks or HP).
#include <climits>
#include <cmath>

inline int skillTruncate(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
