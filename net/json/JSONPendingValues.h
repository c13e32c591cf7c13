#pragma once
// The values the JSON reader has read and their containers have not taken
// yet, in order of reading: a stack kept in blocks of 4,096 handles (64 KiB),
// so it grows without copying what it holds and is never much larger than
// what waits on it. A container, when it closes, takes its entries (the top
// of the stack) into a list made once at their number, and they leave the
// stack.
#include <cstddef>
#include <memory>
#include <vector>

#include "net/json/JSONContainer.h"
#include "net/json/JSONNode.h"

class JSONPendingValues {
public:
    size_t size() const { return m_size; }
    void push(JSONNode&& value) {
        if (m_next == m_blockEnd)
            nextBlock();
        *m_next++ = std::move(value);
        ++m_size;
    }
    // The last value pushed; the stack must not be empty.
    JSONNode& top();
    // Moves the values from position `first` up, in order, into `container`
    // (its list made at their number), and takes them off the stack.
    void moveInto(JSONContainer& container, size_t first);

private:
    static constexpr size_t kBlock = 4096;
    // Makes the block that position m_size falls in the one pushed into.
    void nextBlock();

    std::vector<std::unique_ptr<JSONNode[]>> m_blocks;
    size_t m_size = 0;
    JSONNode* m_next = nullptr;     // where the next value goes
    JSONNode* m_blockEnd = nullptr; // the end of its block
};
