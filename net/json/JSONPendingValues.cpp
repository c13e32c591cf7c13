#include "net/json/JSONPendingValues.h"

#include <algorithm>

void JSONPendingValues::nextBlock() {
    const size_t block = m_size / kBlock;
    if (block == m_blocks.size())
        m_blocks.push_back(std::make_unique<JSONNode[]>(kBlock));
    m_next = m_blocks[block].get();
    m_blockEnd = m_next + kBlock;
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
    const size_t block = m_size / kBlock;
    m_next = block < m_blocks.size() ? m_blocks[block].get() + m_size % kBlock : nullptr;
    m_blockEnd = block < m_blocks.size() ? m_blocks[block].get() + kBlock : nullptr;
}
