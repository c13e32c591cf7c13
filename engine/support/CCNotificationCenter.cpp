/*
 * Keeps one flat list of observers, each pairing a target and selector with a name, and finds them
 * by linear search. Posting calls the selectors directly, before postNotification returns. The
 * shared centre is made on first use and registers its own purge then. Reference counts carry the
 * lifetimes: the list holds the observers, and a post holds both the centre and its matches while
 * callbacks run.
 */
#include "engine/support/CCNotificationCenter.h"

#include <vector>

#include "engine/support/CCArray.h"
#include "engine/support/CCWorldReset.h"

namespace {
CCNotificationCenter* s_sharedCenter = nullptr;
}

CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                               CCObject* object)
    : m_target(target), m_selector(selector), m_name(name ? name : ""), m_object(object) {}

void CCNotificationObserver::performSelector(CCObject* object) {
    if (m_target && m_selector)
        (m_target->*m_selector)(object);
}

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() {
    if (!s_sharedCenter) {
        s_sharedCenter = new CCNotificationCenter();
        ccRegisterWorldPurge("CCNotificationCenter", kCCPurgeEngine + 90, &purgeNotificationCenter);
    }
    return s_sharedCenter;
}

void CCNotificationCenter::purgeNotificationCenter() {
    CCNotificationCenter* center = s_sharedCenter;
    // Cleared before the release, so code run by the destruction cannot fetch the dying centre
    // through the shared pointer.
    s_sharedCenter = nullptr;
    CC_SAFE_RELEASE(center);
}

CCNotificationCenter::CCNotificationCenter() : m_observers(new CCArray(3)) {}

CCNotificationCenter::~CCNotificationCenter() {
    m_observers->release();
    // After a purge the pointer is already null or names a newer centre, which must stay.
    if (s_sharedCenter == this)
        s_sharedCenter = nullptr;
}

unsigned int CCNotificationCenter::observerCount() const {
    return m_observers->count();
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                       CCObject* object) {
    if (!name)
        return;
    for (CCObject* item : *m_observers) {
        auto* observer = static_cast<CCNotificationObserver*>(item);
        // The selector is not compared, so a second registration with another selector leaves the
        // first in force.
        if (observer->m_target == target && observer->m_name == name)
            return;
    }
    auto* observer = new CCNotificationObserver(target, selector, name, object);
    m_observers->addObject(observer);
    // Gives up the creation reference; the list's own reference now keeps the observer.
    observer->release();
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    if (!name)
        return;
    const unsigned int count = m_observers->count();
    for (unsigned int i = 0; i < count; ++i) {
        auto* observer = static_cast<CCNotificationObserver*>(m_observers->objectAtIndex(i));
        if (observer->m_target == target && observer->m_name == name) {
            // Marked before the removal, which may free the observer. A post under way holds its
            // own reference and reads the mark later.
            observer->m_removed = true;
            m_observers->removeObjectAtIndex(i);
            return;
        }
    }
}

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
    if (!name)
        return;
    // Observers may come and go while we call them. Walk a retained snapshot of
    // the matching observers and skip any that were removed before their turn:
    // nobody is called after removal, nobody twice, and nobody added during the
    // post is called by it.
    retain();
    std::vector<CCNotificationObserver*> matching;
    matching.reserve(m_observers->count());
    for (CCObject* item : *m_observers) {
        auto* observer = static_cast<CCNotificationObserver*>(item);
        if (observer->m_name == name) {
            observer->retain();
            matching.push_back(observer);
        }
    }
    for (CCNotificationObserver* observer : matching) {
        // If observers A and B match and A's callback removes B, B is still in the snapshot but
        // marked, so it is passed over and only released.
        if (!observer->m_removed)
            observer->performSelector(object);
        observer->release();
    }
    // Balances the retain at the top. A callback may have purged the centre, making this the last
    // reference, so no member may be touched after it.
    release();
}
