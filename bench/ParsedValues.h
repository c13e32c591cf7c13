#pragma once
// What a parsed JSON document holds, for the benchmarks that weigh its
// representation: its values, and the heap the allocator has given out.
#include <malloc.h>

#include <cstddef>

#include "net/json/JSONNode.h"

// The bytes the allocator has handed out and not had back (small blocks and
// mapped ones alike).
inline size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Every value of the document: each container, each entry, and itself.
inline size_t valuesIn(const JSONNode& node) {
    size_t count = 1;
    for (const JSONMember& member : node.members())
        count += valuesIn(member.value);
    return count;
}
