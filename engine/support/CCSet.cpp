/*
 * Keeps exactly one retain per member: adding a duplicate or removing an object that is no member
 * changes no count.
 */
#include "engine/support/CCSet.h"

CCSet::CCSet(const CCSet& other) : CCObject(), m_set(other.m_set) {
    for (CCObject* object : m_set)
        object->retain();
}

CCSet::~CCSet() {
    // Emptied before the releases, so a member's destructor that reaches back finds no members
    // here.
    Storage members;
    members.swap(m_set);
    for (CCObject* object : members)
        object->release();
}

CCSet* CCSet::copy() {
    return new CCSet(*this);
}
CCSet* CCSet::mutableCopy() {
    return new CCSet(*this);
}

void CCSet::addObject(CCObject* object) {
    if (!object)
        return;
    if (m_set.insert(object).second)
        object->retain();
}

void CCSet::removeObject(CCObject* object) {
    if (m_set.erase(object))
        object->release();
}
