#pragma once
// A set of engine objects ordered by address (touch sets). Retains its members.
#include <set>

#include "engine/support/CCObject.h"

class CCSet : public CCObject {
public:
    using Storage = std::set<CCObject*>;
    using CCSetIterator = Storage::const_iterator;

    CCSet() = default;
    // The same members, each retained once more.
    CCSet(const CCSet& other);
    CCSet& operator=(const CCSet&) = delete;
    ~CCSet() override;

    // New sets with count 1, not autoreleased.
    CCSet* copy();
    CCSet* mutableCopy();

    unsigned int count() const { return static_cast<unsigned int>(m_set.size()); }
    void addObject(CCObject* object);
    void removeObject(CCObject* object);
    bool containsObject(CCObject* object) const { return m_set.count(object) != 0; }
    // The member with the lowest address, or null.
    CCObject* anyObject() const { return m_set.empty() ? nullptr : *m_set.begin(); }

    CCSetIterator begin() const { return m_set.begin(); }
    CCSetIterator end() const { return m_set.end(); }

private:
    Storage m_set;
};
