/*
 * Holds one reference per entry in a heap block of pointers, so an object added twice is retained
 * twice. Adding makes room before it retains, so a failed allocation leaves the contents and
 * counts as they were. Removing takes the object out of the list before releasing it, since the
 * release may run a destructor that uses this array again. Slots from m_count onwards may hold
 * stale pointers and must not be read.
 */
#include "engine/support/CCArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

CCArray* CCArray::array() {
    return arrayWithCapacity(1);
}

CCArray* CCArray::arrayWithCapacity(unsigned int capacity) {
    CCArray* result = new CCArray(capacity);
    result->autorelease();
    return result;
}

CCArray* CCArray::arrayWithArray(CCArray* other) {
    CCArray* result = new CCArray(other ? other->count() : 1);
    if (other)
        result->addObjectsFromArray(other);
    result->autorelease();
    return result;
}

// At least 1, because ensureRoomFor grows by doubling and would loop forever from 0.
CCArray::CCArray(unsigned int capacity) : m_capacity(capacity ? capacity : 1) {
    m_items = static_cast<CCObject**>(std::calloc(m_capacity, sizeof(CCObject*)));
    if (!m_items)
        throw std::bad_alloc();
}

CCArray::~CCArray() {
    removeAllObjects();
    std::free(m_items);
}

void CCArray::ensureRoomFor(unsigned int extra) {
    unsigned int needed = m_count + extra;
    if (m_capacity >= needed)
        return;
    unsigned int capacity = m_capacity;
    // With capacity 4, 4 objects and 5 more to come, needed is 9 and the capacity goes 4, 8, 16.
    while (capacity < needed)
        capacity *= 2;
    // The result goes to a local first, so on failure m_items still owns the old block. Growing
    // may move the block, which invalidates pointers taken earlier from data(), begin() or end().
    auto* items = static_cast<CCObject**>(std::realloc(m_items, capacity * sizeof(CCObject*)));
    if (!items)
        throw std::bad_alloc();
    m_items = items;
    m_capacity = capacity;
}

unsigned int CCArray::indexOfObject(const CCObject* object) const {
    // Compares addresses, not contents, and finds the first of several equal entries.
    for (unsigned int i = 0; i < m_count; ++i)
        if (m_items[i] == object)
            return i;
    return kNotFound;
}

void CCArray::addObject(CCObject* object) {
    if (!object)
        return;
    ensureRoomFor(1);
    object->retain();
    m_items[m_count++] = object;
}

void CCArray::addObjectsFromArray(CCArray* other) {
    if (!other)
        return;
    // The count is taken once, before appending, so adding an array to itself doubles it instead
    // of chasing its own growing end.
    unsigned int n = other->count();
    ensureRoomFor(n);
    for (unsigned int i = 0; i < n; ++i) {
        other->m_items[i]->retain();
        m_items[m_count++] = other->m_items[i];
    }
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    if (!object)
        return;
    // An index past the end appends.
    if (index > m_count)
        index = m_count;
    ensureRoomFor(1);
    std::memmove(m_items + index + 1, m_items + index, (m_count - index) * sizeof(CCObject*));
    object->retain();
    m_items[index] = object;
    ++m_count;
}

void CCArray::removeLastObject() {
    if (m_count == 0)
        return;
    CCObject* object = m_items[--m_count];
    object->release();
}

void CCArray::removeObjectAtIndex(unsigned int index) {
    if (index >= m_count)
        return;
    CCObject* object = m_items[index];
    --m_count;
    // m_count is already lowered, so it gives the number of objects behind the gap: removing index
    // 1 of 5 moves 4 - 1 = 3.
    std::memmove(m_items + index, m_items + index + 1, (m_count - index) * sizeof(CCObject*));
    object->release();
}

void CCArray::removeObject(CCObject* object) {
    // Drops one entry at most; further duplicates stay.
    unsigned int index = indexOfObject(object);
    if (index != kNotFound)
        removeObjectAtIndex(index);
}

void CCArray::removeAllObjects() {
    // The count is read afresh each round, so anything a destructor adds meanwhile is released as
    // well.
    while (m_count > 0) {
        CCObject* object = m_items[--m_count];
        object->release();
    }
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) {
    // An index out of range leaves the order unchanged.
    if (index1 >= m_count || index2 >= m_count)
        return;
    CCObject* tmp = m_items[index1];
    m_items[index1] = m_items[index2];
    m_items[index2] = tmp;
}
