/*
 * Narrows doubles and 64-bit integers to int by testing the bounds first, because casting a NaN or
 * out-of-range double to int is undefined behaviour.
 */
#include "common/SaturateToInt.h"

#include <climits>
#include <cmath>

int saturateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int saturateToInt(long long value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
