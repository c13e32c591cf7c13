#pragma once
// Walks a node's children as they are when the walk starts (a copy of the
// list, each kept alive for its call), so a call may add or remove children.
#include "engine/nodes/CCNode.h"
#include "engine/support/CCArray.h"

template <class Fn> void forEachChildOf(CCNode* node, Fn fn) {
    if (!node || !node->getChildren())
        return;
    CCArray* children = node->getChildren();
    const unsigned count = children->count();
    CCNode* stack[64];
    CCNode** copy = count <= 64 ? stack : new CCNode*[count];
    for (unsigned i = 0; i < count; ++i) {
        copy[i] = static_cast<CCNode*>(children->objectAtIndex(i));
        copy[i]->retain();
    }
    for (unsigned i = 0; i < count; ++i) {
        fn(copy[i]);
        copy[i]->release();
    }
    if (copy != stack)
        delete[] copy;
}
