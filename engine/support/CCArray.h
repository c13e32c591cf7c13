#pragma once
// An untyped growable array of engine objects used inside the engine (a node's
// children, the notification centre's observers). Retains what it holds; the
// capacity doubles when full and never shrinks. Factories return autoreleased
// arrays. Nulls are not allowed.
#include "engine/support/CCObject.h"

class CCArray : public CCObject {
public:
    static constexpr unsigned int kNotFound = 0xFFFFFFFF;

    static CCArray* array();
    static CCArray* arrayWithCapacity(unsigned int capacity);
    static CCArray* arrayWithArray(CCArray* other);

    explicit CCArray(unsigned int capacity = 1);
    ~CCArray() override;

    unsigned int count() const { return m_count; }
    unsigned int capacity() const { return m_capacity; }
    // Index must be below the count.
    CCObject* objectAtIndex(unsigned int index) const { return m_items[index]; }
    CCObject* lastObject() const { return m_count ? m_items[m_count - 1] : nullptr; }
    unsigned int indexOfObject(const CCObject* object) const;
    bool containsObject(const CCObject* object) const { return indexOfObject(object) != kNotFound; }

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* other);
    // index must not exceed the count; later objects move up.
    void insertObject(CCObject* object, unsigned int index);
    void removeLastObject();
    void removeObject(CCObject* object);
    void removeObjectAtIndex(unsigned int index);
    // Releases last to first; the capacity stays.
    void removeAllObjects();
    // Swaps two positions without touching counts (used by sorting of children).
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);

    CCObject** data() const { return m_items; }
    CCObject** begin() const { return m_items; }
    CCObject** end() const { return m_items + m_count; }

private:
    void ensureRoomFor(unsigned int extra);

    unsigned int m_count = 0;
    unsigned int m_capacity;
    CCObject** m_items;
};
