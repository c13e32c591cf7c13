#include "net/json/JSONPendingValues.h"

#include <algorithm>

void JSONPendingValues::push(JSONNode&& value) {
    if (m_size == m_blocks.size() * kBlock)
        m_blocks.push_back(std::make_unique<JSONNode[]>(kBlock));
    m_blocks[m_size / kBlock][m_size % kBlock] = std::move(value);
    ++m_size;
}

JSONNode& JSONPendingValues::top() {
    return m_blocks[(m_size - 1) / kBlock][(m_size - 1) % kBlock];
}

void JSONPendingValues::moveInto(JSONContainer& container, size_t first) {
    container.reserve(m_size - first);
    for (size_t at = first; at < m_size;) {
        JSONNode* block = m_blocks[at / kBlock].get();
        const size_t from = at % kBlock;
        const size_t to = std::min(kBlock, from + (m_size - at));
        container.adopt(block + from, block + to);
        at += to - from;
    }
    m_size = first;
    // One block beyond those in use is kept: a list that closes and a next
    // one that opens at a block's edge do not make and free one each time.
    const size_t inUse = (m_size + kBlock - 1) / kBlock;
    while (m_blocks.size() > inUse + 1)
        m_blocks.pop_back();
}
