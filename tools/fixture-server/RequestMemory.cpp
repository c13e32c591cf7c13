/*
 * Shares pass only their change in size to one atomic total, checked against a limit when it
 * grows.
 */
#include "tools/fixture-server/RequestMemory.h"

#include <algorithm>

RequestMemory::RequestMemory(size_t most) : m_most(std::max(most, 2 * kKeptForSmall)) {}

bool RequestMemory::grow(size_t bytes, size_t share) {
    // Chosen by the share's whole new size: of 64 MiB, a share reaching 5 must fit under 48.
    const size_t limit = share <= kSmallShare ? m_most : m_most - kKeptForSmall;
    size_t now = m_held.load();
    // One step: two threads never both pass the limit.
    do {
        // Subtracts because now + bytes could wrap.
        if (bytes > limit || now > limit - bytes)
            return false;
    } while (!m_held.compare_exchange_weak(now, now + bytes));
    size_t most = m_mostHeld.load();
    // A failed exchange reloads `most`, so another thread's higher peak ends the loop.
    while (now + bytes > most && !m_mostHeld.compare_exchange_weak(most, now + bytes)) {
    }
    return true;
}

bool RequestMemory::Share::hold(size_t bytes) {
    if (bytes <= m_held) {
        if (m_memory)
            m_memory->shrink(m_held - bytes);
        m_held = bytes;
        return true;
    }
    if (m_memory && !m_memory->grow(bytes - m_held, bytes)) {
        m_refused = true;
        return false;
    }
    m_held = bytes;
    return true;
}
