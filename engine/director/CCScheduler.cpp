/*
 * Drives callbacks from one tick per frame. Three linked lists hold the per-frame updates, and a
 * hash of targets holds each target's interval timers; a second hash leads from a target to its
 * list entry. Scheduling fills these and retains the target, once for its timers and once for its
 * update. tick walks the lists, then the timer hash, and callbacks may re-enter the scheduling
 * methods meanwhile. For that, a lock flag turns update removals into marks that tick sweeps at
 * its end, and the current target and timer are recorded so that removal leaves them for tick to
 * free.
 */
#include "engine/director/CCScheduler.h"

#include <utlist.h>

#include <cstdlib>
#include <initializer_list>
#include <map>

#include "engine/support/CCArray.h"
#include "engine/support/CCWorldReset.h"
#include "engine/support/ccPointerHash.h"

// A per-frame update in one of the three priority lists.
struct _listEntry {
    // utlist makes the head's prev point to the tail, while the tail's next is null.
    _listEntry* prev;
    _listEntry* next;
    CCObject* target;
    int priority;
    bool paused;
    // Set instead of freeing the entry while a tick runs. The walks skip a marked entry, and
    // scheduling the target again before the sweep clears the mark.
    bool markedForDeletion;
};

// Finds a target's update entry (and its list) by the target's address.
struct _hashUpdateEntry {
    // The address of the scheduler's head pointer, not the head itself, so that unlinking the
    // first entry can update the head.
    _listEntry** list;
    _listEntry* entry;
    CCObject* target;
    UT_hash_handle hh;
};

// A target's timers. uthash walks these in the order they were added, and
// deleting one keeps the order of the rest.
struct _hashSelectorEntry {
    CCArray* timers;
    CCObject* target;
    // Where tick stands in timers. Removing a timer at or before this place moves it back by one.
    int timerIndex;
    // Non-null only while tick is inside this timer's update.
    CCTimer* currentTimer;
    // True once an extra reference was taken on currentTimer; tick gives that one back, so it must
    // not be taken twice.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

// Where each priority's run of entries ends in a list, so an update is placed
// after the last of its priority without walking the list. Entries of one
// priority stay together in the order they came.
struct CCSchedulerPriorityIndex {
    std::map<int, _listEntry*> lastOfPriority;
};

namespace {
CCScheduler* s_sharedScheduler = nullptr;
}

// ---- CCTimer ----

CCTimer* CCTimer::timerWithTarget(CCObject* target, SEL_SCHEDULE selector, float interval) {
    CCTimer* timer = new CCTimer();
    timer->initWithTarget(target, selector, interval);
    timer->autorelease();
    return timer;
}

bool CCTimer::initWithTarget(CCObject* target, SEL_SCHEDULE selector, float interval) {
    m_pTarget = target;
    m_pfnSelector = selector;
    m_fInterval = interval;
    // -1 marks a timer that no tick has reached yet; update turns it into 0 without adding the
    // time step.
    m_fElapsed = -1.f;
    return true;
}

// With an interval of 0.5 and steps of 0.2, elapsed goes 0, 0.2, 0.4, 0.6; the fourth call fires
// with 0.6 and starts again from 0. An interval of 0 fires on the very first call, with an elapsed
// time of 0.
void CCTimer::update(float dt) {
    if (m_fElapsed == -1.f)
        m_fElapsed = 0.f;
    else
        m_fElapsed += dt;
    if (m_fElapsed >= m_fInterval) {
        if (m_pTarget && m_pfnSelector)
            (m_pTarget->*m_pfnSelector)(m_fElapsed);
        // Written after the callback returns, so the timer must outlive a callback that
        // unschedules it. The extra reference taken in the unschedule methods provides for this.
        m_fElapsed = 0.f;
    }
}

// ---- CCScheduler ----

CCScheduler* CCScheduler::sharedScheduler() {
    if (!s_sharedScheduler) {
        s_sharedScheduler = new CCScheduler();
        ccRegisterWorldPurge("CCScheduler", kCCPurgeEngine + 10, &CCScheduler::purgeSharedScheduler);
    }
    return s_sharedScheduler;
}

CCScheduler* CCScheduler::existingSharedScheduler() {
    return s_sharedScheduler;
}

// The pointer is cleared before the release, because destroying the scheduler releases targets,
// and their destructors should find no shared scheduler through existingSharedScheduler.
void CCScheduler::purgeSharedScheduler() {
    CCScheduler* scheduler = s_sharedScheduler;
    s_sharedScheduler = nullptr;
    CC_SAFE_RELEASE(scheduler);
}

CCScheduler::~CCScheduler() {
    unscheduleAllSelectors();
    // Entries only marked during a tick are gone for good now.
    _listEntry* lists[] = {m_pUpdatesNegList, m_pUpdates0List, m_pUpdatesPosList};
    for (_listEntry* list : lists) {
        _listEntry *entry, *tmp;
        DL_FOREACH_SAFE(list, entry, tmp) {
            removeUpdateFromHash(entry);
        }
    }
    delete[] m_pPriorityIndex;
    if (s_sharedScheduler == this)
        s_sharedScheduler = nullptr;
}

// A target with both timers and an update is listed twice. Skipped are timer entries already
// emptied but still held for tick, and updates marked for deletion.
std::vector<CCObject*> CCScheduler::scheduledTargets() const {
    std::vector<CCObject*> targets;
    for (_hashSelectorEntry* element = m_pHashForSelectors; element;
         element = static_cast<_hashSelectorEntry*>(element->hh.next))
        if (element->timers->count() > 0)
            targets.push_back(element->target);
    for (_hashUpdateEntry* element = m_pHashForUpdates; element;
         element = static_cast<_hashUpdateEntry*>(element->hh.next))
        if (!element->entry->markedForDeletion)
            targets.push_back(element->target);
    return targets;
}

// Target and timers are copied out because the element is freed first. The releases come last:
// they may run destructors that call the scheduler again, and by then the hash no longer holds
// this element.
void CCScheduler::removeHashElement(_hashSelectorEntry* element) {
    CCObject* target = element->target;
    CCArray* timers = element->timers;
    HASH_DEL(m_pHashForSelectors, element);
    free(element);
    timers->release();
    target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
    if (!selector || !target)
        return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForSelectors, &target, element);
    if (!element) {
        // calloc also zeroes timerIndex, currentTimer and the salvage flag, which the unschedule
        // methods read even if no tick has run yet.
        element = static_cast<_hashSelectorEntry*>(calloc(1, sizeof(*element)));
        element->target = target;
        target->retain();
        element->timers = new CCArray(10);
        element->paused = paused;
        HASH_ADD_PTR(m_pHashForSelectors, target, element);
    }

    for (CCObject* object : *element->timers) {
        CCTimer* timer = static_cast<CCTimer*>(object);
        if (timer->getSelector() == selector) {
            // Elapsed time is kept. A timer at 0.6 of 1.0 second that is set to 0.5 fires on its
            // next tick.
            timer->setInterval(interval);
            return;
        }
    }
    CCTimer* timer = new CCTimer();
    timer->initWithTarget(target, selector, interval);
    // The array now holds the only reference. If tick is walking this target, its loop rereads the
    // count and reaches the new timer in the same tick.
    element->timers->addObject(timer);
    timer->release();
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (!selector || !target)
        return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForSelectors, &target, element);
    if (!element)
        return;

    for (unsigned int i = 0; i < element->timers->count(); ++i) {
        CCTimer* timer = static_cast<CCTimer*>(element->timers->objectAtIndex(i));
        if (timer->getSelector() != selector)
            continue;

        // The timer being called keeps living until its own call returns.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            timer->retain();
            element->currentTimerSalvaged = true;
        }
        element->timers->removeObjectAtIndex(i);
        // Keeps tick's walk from skipping a timer. With A, B, C and B running at index 1, removing
        // A or B sets the index to 0, and the loop's increment then lands on C, now at 1. Outside
        // a tick the value does not matter, as each walk starts by setting it to 0.
        if (element->timerIndex >= static_cast<int>(i))
            element->timerIndex--;

        // An entry without timers is dropped, which releases the target. If tick is on this very
        // entry it is only flagged, since tick still reads its fields after the callback.
        if (element->timers->count() == 0) {
            if (m_pCurrentTarget == element)
                m_bCurrentTargetSalvaged = true;
            else
                removeHashElement(element);
        }
        return;
    }
}

// Makes the list entry and its hash entry together and retains the target once for both. The
// caller links the entry into the list and must have checked that the target has no update yet,
// since HASH_ADD_PTR does not look for duplicates.
_listEntry* CCScheduler::newListEntry(_listEntry** list, CCObject* target, int priority, bool paused) {
    _listEntry* entry = static_cast<_listEntry*>(calloc(1, sizeof(_listEntry)));
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    _hashUpdateEntry* hashElement = static_cast<_hashUpdateEntry*>(calloc(1, sizeof(_hashUpdateEntry)));
    hashElement->target = target;
    hashElement->list = list;
    hashElement->entry = entry;
    target->retain();
    HASH_ADD_PTR(m_pHashForUpdates, target, hashElement);
    return entry;
}

// With priorities 1, 1, 3 in the list, a new 2 finds the second 1 as its predecessor and goes in
// before the 3; another 1 lands in the same place, and a 5 is appended after the 3.
void CCScheduler::priorityIn(_listEntry** list, CCObject* target, int priority, bool paused) {
    _listEntry* entry = newListEntry(list, target, priority, paused);
    std::map<int, _listEntry*>& last = indexOf(list)->lastOfPriority;
    // The last entry of the highest priority not above this one: the new entry
    // goes right after it, or first when every entry ranks later.
    auto after = last.upper_bound(priority);
    // Also true for an empty index, where the entry becomes the whole list.
    if (after == last.begin()) {
        DL_PREPEND(*list, entry);
    } else {
        _listEntry* previous = std::prev(after)->second;
        if (previous->next) {
            DL_PREPEND_ELEM(*list, previous->next, entry);
        } else {
            DL_APPEND(*list, entry);
        }
    }
    last[priority] = entry;
}

// Entries here share priority 0, so appending keeps their order and no index is needed.
void CCScheduler::appendIn(_listEntry** list, CCObject* target, bool paused) {
    _listEntry* entry = newListEntry(list, target, 0, paused);
    DL_APPEND(*list, entry);
}

// Only for the negative and positive lists: the zero list would be given the positive list's
// index. The pair is created on first use.
CCSchedulerPriorityIndex* CCScheduler::indexOf(_listEntry** list) {
    if (!m_pPriorityIndex)
        m_pPriorityIndex = new CCSchedulerPriorityIndex[2];
    return list == &m_pUpdatesNegList ? &m_pPriorityIndex[0] : &m_pPriorityIndex[1];
}

// Repairs the index before unlinking, since DL_DELETE may change the head that the test below
// compares with.
void CCScheduler::unlinkListEntry(_listEntry** list, _listEntry* entry) {
    if (list != &m_pUpdates0List) {
        std::map<int, _listEntry*>& last = indexOf(list)->lastOfPriority;
        auto it = last.find(entry->priority);
        if (it != last.end() && it->second == entry) {
            // The head's prev is the tail, not a predecessor. For a lone entry it is the entry
            // itself, and without the head test the index would keep a pointer to memory about to
            // be freed.
            if (entry != *list && entry->prev->priority == entry->priority)
                it->second = entry->prev;
            else
                last.erase(it);
        }
    }
    DL_DELETE(*list, entry);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    if (!target)
        return;
    _hashUpdateEntry* hashElement = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, hashElement);
    if (hashElement) {
        // Revives an update unscheduled earlier in the same tick; the sweep then passes it over.
        hashElement->entry->markedForDeletion = false;
        return;
    }
    if (priority == 0)
        appendIn(&m_pUpdates0List, target, paused);
    else if (priority < 0)
        priorityIn(&m_pUpdatesNegList, target, priority, paused);
    else
        priorityIn(&m_pUpdatesPosList, target, priority, paused);
}

// Unlinks and frees the list entry as well as the hash entry, so the caller must not use the entry
// afterwards.
void CCScheduler::removeUpdateFromHash(_listEntry* entry) {
    _hashUpdateEntry* element = nullptr;
    CCObject* target = entry->target;
    HASH_FIND_PTR(m_pHashForUpdates, &target, element);
    if (!element)
        return;
    unlinkListEntry(element->list, element->entry);
    free(element->entry);
    HASH_DEL(m_pHashForUpdates, element);
    free(element);
    // Last: releasing may destroy the target, whose destructor may call us again.
    target->release();
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    if (!target)
        return;
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, element);
    if (!element)
        return;
    // During a tick the walks hold a pointer to the next entry, so nothing may be freed; the entry
    // is marked for the sweep.
    if (m_bUpdateHashLocked) {
        element->entry->markedForDeletion = true;
        m_bUpdatesMarked = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

void CCScheduler::unscheduleAllSelectorsForTarget(CCObject* target) {
    if (!target)
        return;
    // Keep the target alive across its own unscheduling.
    target->retain();
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForSelectors, &target, element);
    if (element) {
        // The running timer may already have left the array through unscheduleSelector, in which
        // case its extra reference was taken there.
        if (element->currentTimer && element->timers->containsObject(element->currentTimer) &&
            !element->currentTimerSalvaged) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        element->timers->removeAllObjects();
        if (m_pCurrentTarget == element)
            m_bCurrentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
    unscheduleUpdateForTarget(target);
    target->release();
}

// The first pass also drops the updates of targets that have timers; the second handles those with
// an update only. Called during a tick, it leaves the current target's entry and the marked
// updates for tick to free.
void CCScheduler::unscheduleAllSelectors() {
    _hashSelectorEntry *element, *tmp;
    HASH_ITER(hh, m_pHashForSelectors, element, tmp) {
        unscheduleAllSelectorsForTarget(element->target);
    }

    _listEntry* lists[] = {m_pUpdates0List, m_pUpdatesNegList, m_pUpdatesPosList};
    for (_listEntry* list : lists) {
        _listEntry *entry, *next;
        DL_FOREACH_SAFE(list, entry, next) {
            unscheduleUpdateForTarget(entry->target);
        }
    }
}

// Changes only what is scheduled now. For a target with neither timers nor an update nothing is
// remembered, and a later scheduling call uses its own paused argument.
void CCScheduler::setTargetPaused(CCObject* target, bool paused) {
    if (!target)
        return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForSelectors, &target, element);
    if (element)
        element->paused = paused;
    _hashUpdateEntry* update = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, update);
    if (update)
        update->entry->paused = paused;
}

void CCScheduler::pauseTarget(CCObject* target) {
    setTargetPaused(target, true);
}

void CCScheduler::resumeTarget(CCObject* target) {
    setTargetPaused(target, false);
}

bool CCScheduler::isTargetPaused(CCObject* target) {
    if (!target)
        return false;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForSelectors, &target, element);
    // The timers' flag wins. The two can differ, as each is set by its own scheduling call: a
    // paused update beside running timers gives false. An unknown target also gives false.
    if (element)
        return element->paused;
    _hashUpdateEntry* update = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, update);
    return update && update->entry->paused;
}

void CCScheduler::tick(float dt) {
    // Keep ourselves alive should a callback purge the scheduler mid-tick.
    retain();
    // From here to the end of the sweep, unscheduling an update only marks it.
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.f)
        dt *= m_fTimeScale;

    // Per-frame updates. Each walk reads the successor before calling an entry.
    _listEntry *entry, *next;
    // As the successor is read beforehand, an update added right behind the running entry waits
    // for the next frame, while one added further along is still reached in this one.
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, next) {
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, next) {
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, next) {
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
    }

    // Interval timers, target by target in creation order.
    for (_hashSelectorEntry* element = m_pHashForSelectors; element;) {
        // Tells the unschedule methods which entry they may empty but not free.
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;
        // Checked once per target: a callback that pauses its own target does not hold back that
        // target's remaining timers in this tick.
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers->count());
                 ++element->timerIndex) {
                element->currentTimer =
                    static_cast<CCTimer*>(element->timers->objectAtIndex(element->timerIndex));
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) {
                    // Unscheduled during its own call: it was kept alive for the call.
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }
        // Read only after the callbacks, which may have removed the neighbouring target or added
        // new ones at the end; those added are still visited in this tick.
        _hashSelectorEntry* following = static_cast<_hashSelectorEntry*>(element->hh.next);
        // The count is tested again because a callback may have unscheduled everything and then
        // scheduled a new timer on the same entry, which must then stay.
        if (m_bCurrentTargetSalvaged && element->timers->count() == 0)
            removeHashElement(element);
        element = following;
    }
    // No entry is being walked any more, so destructors run by the sweep below can have emptied
    // timer entries freed at once.
    m_pCurrentTarget = nullptr;

    // Updates unscheduled during the tick go now.
    if (m_bUpdatesMarked) {
        // Cleared before the sweep: releasing a target may unschedule further updates, and a mark
        // made behind the sweep's position must set the flag again for the next tick.
        m_bUpdatesMarked = false;
        for (_listEntry** list : {&m_pUpdatesNegList, &m_pUpdates0List, &m_pUpdatesPosList}) {
            DL_FOREACH_SAFE(*list, entry, next) {
                if (entry->markedForDeletion)
                    removeUpdateFromHash(entry);
            }
        }
    }

    // Unlocked only after the sweep, whose saved next entry would otherwise be freed if a released
    // target's destructor unscheduled it.
    m_bUpdateHashLocked = false;
    m_pCurrentTarget = nullptr;
    // May destroy the scheduler, so no member may be touched after this.
    release();
}
