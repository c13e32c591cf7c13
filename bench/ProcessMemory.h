#pragma once
// What the benchmarks read of their own process's memory, from /proc.
#include <cstdlib>
#include <fstream>
#include <string>

// A field of /proc/self/status in MB ("VmHWM", "VmRSS"); 0 when unknown.
inline double statusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return 0;
}

// Starts the peak resident size (VmHWM) again from the present one.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
