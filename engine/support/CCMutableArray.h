#pragma once
// A typed, ordered list of engine objects. The array retains what it takes in
// and releases what it lets go; destroying it releases every item.
// Nothing guards against changing the array while walking it: removing the
// current item of an index walk moves the next item into that index.
#include <cstddef>
#include <vector>

#include "engine/support/CCObject.h"

template <class T = CCObject*> class CCMutableArray : public CCObject {
public:
    using Storage = std::vector<T>;
    using CCMutableArrayIterator = typename Storage::iterator;
    using CCMutableArrayRevIterator = typename Storage::reverse_iterator;

    explicit CCMutableArray(unsigned int capacity = 0) {
        if (capacity)
            m_array.reserve(capacity);
    }
    ~CCMutableArray() override { removeAllObjects(); }

    unsigned int count() const { return static_cast<unsigned int>(m_array.size()); }
    unsigned int capacity() const { return static_cast<unsigned int>(m_array.capacity()); }

    // Null is ignored.
    void addObject(T item) {
        if (!item)
            return;
        item->retain();
        m_array.push_back(item);
    }

    // other may be this array: walk by index over the count at the start, since
    // appending may move the storage under an iterator.
    void addObjectsFromArray(CCMutableArray<T>* other) {
        if (!other)
            return;
        std::size_t n = other->m_array.size();
        for (std::size_t i = 0; i < n; ++i)
            addObject(other->m_array[i]);
    }

    // Null is ignored; an index at or beyond the count appends.
    void insertObjectAtIndex(T item, unsigned int index) {
        if (!item)
            return;
        item->retain();
        if (index >= m_array.size())
            m_array.push_back(item);
        else
            m_array.insert(m_array.begin() + index, item);
    }

    // Takes out the first occurrence (by address); releases it when asked.
    void removeObject(T item, bool release = true) {
        if (!item || m_array.empty())
            return;
        for (auto it = m_array.begin(); it != m_array.end(); ++it) {
            if (*it == item) {
                m_array.erase(it);
                if (release)
                    item->release();
                return;
            }
        }
    }

    // Index must be below the count; an out-of-range index changes nothing.
    void removeObjectAtIndex(unsigned int index, bool release = true) {
        if (index >= m_array.size())
            return;
        T item = m_array[index];
        m_array.erase(m_array.begin() + index);
        if (release && item)
            item->release();
    }

    void removeLastObject(bool release = true) {
        if (m_array.empty())
            return;
        T item = m_array.back();
        m_array.pop_back();
        if (release && item)
            item->release();
    }

    // Releases every item, first to last, then empties the array.
    void removeAllObjects(bool release = true) {
        Storage items;
        items.swap(m_array);
        if (release)
            for (T item : items)
                if (item)
                    item->release();
    }

    // Releases the old item when asked; stores and retains the new one.
    // An out-of-range index changes nothing.
    void replaceObjectAtIndex(unsigned int index, T item, bool release = true) {
        if (index >= m_array.size())
            return;
        if (item)
            item->retain();
        T old = m_array[index];
        m_array[index] = item;
        if (release && old)
            old->release();
    }

    // Null when index is not below the count.
    T getObjectAtIndex(unsigned int index) const { return index < m_array.size() ? m_array[index] : nullptr; }
    T getLastObject() const { return m_array.empty() ? nullptr : m_array.back(); }

    bool containsObject(T item) const {
        for (T it : m_array)
            if (it == item)
                return true;
        return false;
    }

    // A new array (count 1, not autoreleased) holding the same items, each retained.
    CCMutableArray<T>* copy() {
        CCMutableArray<T>* result = new CCMutableArray<T>(count());
        result->addObjectsFromArray(this);
        return result;
    }

    // Autoreleased copy of source, or an empty array when source is null.
    static CCMutableArray<T>* arrayWithArray(CCMutableArray<T>* source) {
        CCMutableArray<T>* result = source ? source->copy() : new CCMutableArray<T>();
        result->autorelease();
        return result;
    }

    CCMutableArrayIterator begin() { return m_array.begin(); }
    CCMutableArrayIterator end() { return m_array.end(); }
    CCMutableArrayRevIterator rbegin() { return m_array.rbegin(); }
    CCMutableArrayRevIterator rend() { return m_array.rend(); }

private:
    Storage m_array;
};
