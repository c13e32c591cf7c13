#pragma once
// Autorelease pools. The director pushes one pool at start-up and pops (drains)
// it after every drawn frame; everything autoreleased in a frame is released then.
#include <vector>

#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"

class CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool();
    ~CCAutoreleasePool() override;

    // Takes over the caller's reference to object (retains it, then releases once).
    void addObject(CCObject* object);
    // Drops the first occurrence of object without releasing it.
    void removeObject(CCObject* object);
    // Drains: every listed object is released once per time it was added.
    void clear();

    unsigned int count() const { return static_cast<unsigned int>(m_objects.size()); }

private:
    // One reference per entry: the one the caller gave up.
    std::vector<CCObject*> m_objects;
    // The last drained batch's storage, kept so a pool drained every frame does
    // not grow its list again from nothing each time.
    std::vector<CCObject*> m_spare;
};

// The stack of pools. One static instance for the life of the process.
class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();

    CCPoolManager();
    ~CCPoolManager();

    // A new pool becomes current.
    void push();
    // Drains the current pool; drops it unless it is the bottom one.
    void pop();
    // Drains every pool, innermost first, until none holds anything; the pools
    // themselves stay. The world reset runs it right after the director's
    // scenes and view are let go, so nothing autoreleased before the reset
    // (in whichever pool) lives on past it.
    void drainAll();
    // Adds to the current pool, pushing one first when there is none.
    void addObject(CCObject* object);
    void removeObject(CCObject* object);

    CCAutoreleasePool* getCurReleasePool() const { return m_pCurReleasePool; }
    unsigned int poolCount() const { return m_pReleasePoolStack->count(); }

private:
    CCMutableArray<CCAutoreleasePool*>* m_pReleasePoolStack;
    CCAutoreleasePool* m_pCurReleasePool = nullptr;
};
