#pragma once
// What the benchmarks read of a process's memory, from /proc: their own, or
// that of a process they started (a server measured apart from its clients).
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

// The /proc folder of `process` (0: this process).
inline std::string procFolder(pid_t process) {
    return process == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(process);
}

// A field of the process's /proc status in MB ("VmHWM", "VmRSS"); 0 when
// unknown.
inline double statusMegabytes(const char* field, pid_t process = 0) {
    std::ifstream status(procFolder(process) + "/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return 0;
}

// Starts the process's peak resident size (VmHWM) again from the present one.
inline void resetPeakMemory(pid_t process = 0) {
    std::ofstream(procFolder(process) + "/clear_refs") << "5";
}
