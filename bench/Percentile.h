#pragma once
// The benchmarks' percentiles of measured times.
#include <algorithm>
#include <cstddef>
#include <vector>

// The value `fraction` of the way up the values (0.5: the median); 0 for
// none. The values are put in another order on the way.
inline double percentile(std::vector<double>& values, double fraction) {
    if (values.empty())
        return 0;
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}
