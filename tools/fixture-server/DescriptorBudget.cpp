/*
 * Counts the descriptors held by connections and downloads in one atomic counter and checks it
 * against a budget with a reserve. Downloads ask before they open a file and are turned away at
 * the reserve, while a connection's socket is counted without asking. intoReserve() then gives the
 * number of descriptors to close.
 */
#include "tools/fixture-server/DescriptorBudget.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>

// A budget of 1000 keeps a reserve of 125, and one of 100 keeps 16.
DescriptorBudget::DescriptorBudget(const char* name, size_t most)
    : m_name(name), m_most(std::max(most, kLeastBudget)),
      m_reserve(std::min(m_most / 2, std::max(kLeastReserve, m_most / 8))) {}

rlim_t DescriptorBudget::raiseProcessLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            return raised.rlim_cur;
    }
    return limit.rlim_cur;
}

size_t DescriptorBudget::ofProcess() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // The directory's own descriptor is counted too, so the result may be one low.
    size_t open = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds))
            open += entry->d_name[0] != '.';
        ::closedir(fds);
    }
    const size_t soft = limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(limit.rlim_cur);
    return soft > open + kProgramMargin ? soft - open - kProgramMargin : 0;
}

bool DescriptorBudget::takeForDownload() {
    size_t now = m_held.load();
    do {
        // With a budget of 100 and a reserve of 16, the 84th descriptor is granted and the 85th
        // refused. A failed exchange reloads `now`, and the check runs again.
        if (now + 1 + m_reserve > m_most) {
            sayOnce();
            return false;
        }
    } while (!m_held.compare_exchange_weak(now, now + 1));
    return true;
}

size_t DescriptorBudget::intoReserve() {
    const size_t held = m_held, share = m_most - m_reserve;
    if (held <= share)
        return 0;
    sayOnce();
    return held - share;
}

void DescriptorBudget::sayOnce() {
    if (!m_said.exchange(true))
        std::fprintf(stderr,
                     "%s: near its limit of %zu descriptors for connections and files: downloads are refused "
                     "or closed to keep room for acts\n",
                     m_name, m_most);
}
