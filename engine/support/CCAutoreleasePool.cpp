#include "engine/support/CCAutoreleasePool.h"

#include "engine/support/CCWorldReset.h"

CCAutoreleasePool::CCAutoreleasePool() = default;

CCAutoreleasePool::~CCAutoreleasePool() {
    // What was never drained is let go with the pool, as a drain would.
    for (CCObject* object : m_objects)
        object->m_bManaged = false;
    std::vector<CCObject*> objects;
    objects.swap(m_objects);
    for (CCObject* object : objects)
        object->release();
}

void CCAutoreleasePool::addObject(CCObject* object) {
    if (object)
        m_objects.push_back(object);
}

void CCAutoreleasePool::removeObject(CCObject* object) {
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (*it == object) {
            m_objects.erase(it);
            return;
        }
    }
}

void CCAutoreleasePool::clear() {
    // Destructors running during the drain may autorelease new objects, which
    // land in this same list. Take the current batch out first so the walk is
    // not disturbed; later additions stay for the next drain (or this loop).
    while (!m_objects.empty()) {
        std::vector<CCObject*> batch;
        batch.swap(m_objects);
        m_objects.swap(m_spare);
        // Flags first: a destructor run by a release below must not try to take
        // its object out of a pool.
        for (CCObject* object : batch)
            object->m_bManaged = false;
        // One release per entry (the caller's reference), first to last.
        for (CCObject* object : batch)
            object->release();
        batch.clear();
        if (batch.capacity() > m_spare.capacity())
            m_spare.swap(batch);
    }
}

CCPoolManager* CCPoolManager::sharedPoolManager() {
    static CCPoolManager s_manager;
    static const bool s_registered = [] {
        ccRegisterWorldPurge("CCPoolManager", kCCPurgeScenes + 20, [] { s_manager.drainAll(); });
        return true;
    }();
    (void)s_registered;
    return &s_manager;
}

CCPoolManager::CCPoolManager() : m_pReleasePoolStack(new CCMutableArray<CCAutoreleasePool*>()) {}

CCPoolManager::~CCPoolManager() {
    for (CCAutoreleasePool* pool : *m_pReleasePoolStack)
        pool->clear();
    m_pCurReleasePool = nullptr;
    if (m_pReleasePoolStack->count() > 0)
        m_pReleasePoolStack->removeObjectAtIndex(0);
    delete m_pReleasePoolStack;
}

void CCPoolManager::push() {
    CCAutoreleasePool* pool = new CCAutoreleasePool();
    m_pCurReleasePool = pool;
    m_pReleasePoolStack->addObject(pool);
    pool->release();
}

void CCPoolManager::pop() {
    if (!m_pCurReleasePool)
        return;
    m_pCurReleasePool->clear();
    unsigned int count = m_pReleasePoolStack->count();
    if (count > 1) {
        m_pReleasePoolStack->removeObjectAtIndex(count - 1);
        m_pCurReleasePool = m_pReleasePoolStack->getObjectAtIndex(count - 2);
    }
}

void CCPoolManager::drainAll() {
    // A destructor run by one drain may autorelease into another pool.
    bool drained = true;
    while (drained) {
        drained = false;
        for (unsigned int i = m_pReleasePoolStack->count(); i-- > 0;) {
            CCAutoreleasePool* pool = m_pReleasePoolStack->getObjectAtIndex(i);
            if (pool->count() > 0) {
                pool->clear();
                drained = true;
            }
        }
    }
}

void CCPoolManager::addObject(CCObject* object) {
    if (!m_pCurReleasePool)
        push();
    m_pCurReleasePool->addObject(object);
}

void CCPoolManager::removeObject(CCObject* object) {
    if (m_pCurReleasePool)
        m_pCurReleasePool->removeObject(object);
}
