#include "tools/fixture-server/ReplyPatience.h"

#include <algorithm>

void ReplyPatience::begin(Clock::time_point now, std::chrono::milliseconds grace) {
    m_deadline = now + std::min(grace, kMost);
    m_lastTook = now;
}

void ReplyPatience::took(size_t bytes, Clock::time_point now) {
    if (bytes == 0)
        return;
    using std::chrono::milliseconds;
    // Counted within the most a client may be given, so the product never
    // overflows.
    const size_t most = static_cast<size_t>(kMost.count()) / 1000 * kSlowestRate;
    const milliseconds bought(std::min(bytes, most) * 1000 / kSlowestRate);
    // Added to what is left: a burst seen in many looks buys as much as one
    // seen at once. A client seen again after its time (before it was cut)
    // starts again from now.
    m_deadline = std::min(std::max(m_deadline, now) + bought, now + kMost);
    m_lastTook = now;
}
