#include "engine/support/CCAutoreleasePool.h"

#include "engine/support/CCWorldReset.h"

CCAutoreleasePool::CCAutoreleasePool() : m_pManagedObjectArray(new CCMutableArray<CCObject*>()) {}

CCAutoreleasePool::~CCAutoreleasePool() {
    CC_SAFE_DELETE(m_pManagedObjectArray);
}

void CCAutoreleasePool::addObject(CCObject* object) {
    m_pManagedObjectArray->addObject(object);
    object->release();
}

void CCAutoreleasePool::removeObject(CCObject* object) {
    m_pManagedObjectArray->removeObject(object, false);
}

void CCAutoreleasePool::clear() {
    // Destructors running during the drain may autorelease new objects, which
    // land in this same list. Take the current batch out first so the walk is
    // not disturbed; later additions stay for the next drain (or this loop).
    while (m_pManagedObjectArray->count() > 0) {
        CCMutableArray<CCObject*>* batch = m_pManagedObjectArray;
        m_pManagedObjectArray = new CCMutableArray<CCObject*>();
        // Flags first: a destructor run by a release below must not try to take
        // its object out of a pool.
        for (auto it = batch->rbegin(); it != batch->rend() && *it; ++it)
            (*it)->m_bManaged = false;
        // The batch holds one reference per entry (the caller's); dropping the
        // array releases each entry once, first to last.
        batch->removeAllObjects();
        delete batch;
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
