/*
 * Steps the actions of all unpaused targets each time the scheduler calls update(). A hash table
 * holds one entry per target, with its actions and pause flag; addAction makes the entry and
 * starts the action, and the entry goes when its last action does. Actions may add or remove
 * others from inside their own step, so removals never delete the entry being walked: they mark
 * it, and update() deletes it afterwards. Emptied entries are parked in a spare list and reused
 * with their arrays.
 */
#include "engine/actions/CCActionManager.h"

#include <cstdlib>
#include <cstring>

#include "engine/actions/CCAction.h"
#include "engine/director/CCScheduler.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCWorldReset.h"
#include "engine/support/ccPointerHash.h"

// One target's actions. uthash keeps the entries in a list in the order they
// were added; deleting one keeps the order of the rest.
struct _hashActionElement {
    // Created on the first add and kept, empty, when the entry is parked for reuse.
    CCArray* actions;
    // Retained by the entry. It is also the hash key, so it must not change while the entry is in
    // the table.
    CCObject* target;
    unsigned int actionIndex;
    CCAction* currentAction;
    // True once a removal has taken the extra reference that update() gives back.
    bool currentActionSalvaged;
    bool paused;
    // Its next link also chains the parked entries in m_pSpare.
    UT_hash_handle hh;
};

namespace {
CCActionManager* s_sharedManager = nullptr;
// Spare entries kept at most; more are freed.
constexpr unsigned int kMaxSpareElements = 64;
} // namespace

CCActionManager* CCActionManager::sharedManager() {
    if (!s_sharedManager) {
        s_sharedManager = new CCActionManager();
        CCScheduler::sharedScheduler()->scheduleUpdateForTarget(s_sharedManager, 0, false);
        ccRegisterWorldPurge("CCActionManager", kCCPurgeEngine, &CCActionManager::purgeSharedManager);
    }
    return s_sharedManager;
}

CCActionManager* CCActionManager::existingSharedManager() {
    return s_sharedManager;
}

void CCActionManager::purgeSharedManager() {
    CCActionManager* manager = s_sharedManager;
    if (!manager)
        return;
    // The scheduler holds a reference through the update entry.
    if (CCScheduler* scheduler = CCScheduler::existingSharedScheduler())
        scheduler->unscheduleUpdateForTarget(manager);
    // Cleared before the release, so that code run by the destructor and asking for the existing
    // manager gets null, not one that is half destroyed.
    s_sharedManager = nullptr;
    manager->release();
}

CCActionManager::~CCActionManager() {
    // Comes before the spares are freed, because emptied entries are parked in that list.
    removeAllActions();
    while (_hashActionElement* spare = m_pSpare) {
        m_pSpare = static_cast<_hashActionElement*>(spare->hh.next);
        spare->actions->release();
        free(spare);
    }
    // Compared first: after a purge the pointer is already null or may belong to a newer manager.
    if (s_sharedManager == this)
        s_sharedManager = nullptr;
}

_hashActionElement* CCActionManager::findElement(CCObject* target) {
    _hashActionElement* element = nullptr;
    if (target)
        HASH_FIND_PTR(m_pTargets, &target, element);
    return element;
}

void CCActionManager::deleteHashElement(_hashActionElement* element) {
    CCObject* target = element->target;
    CCArray* actions = element->actions;
    HASH_DEL(m_pTargets, element);
    // Only an empty array is parked, so a reused entry starts without old actions. With 64 spares
    // already held, the entry is freed instead.
    if (actions && actions->count() == 0 && m_uSpareCount < kMaxSpareElements) {
        element->target = nullptr;
        element->hh.next = m_pSpare;
        m_pSpare = element;
        ++m_uSpareCount;
        actions = nullptr; // kept with the entry
    } else {
        free(element);
    }
    // Last: releasing may destroy the target or actions, whose destructors may
    // call back into the manager.
    if (actions)
        actions->release();
    target->release();
}

void CCActionManager::addAction(CCAction* action, CCObject* target, bool paused) {
    if (!action || !target)
        return;
    _hashActionElement* element = findElement(target);
    if (!element) {
        CCArray* actions = nullptr;
        if (m_pSpare) {
            element = m_pSpare;
            m_pSpare = static_cast<_hashActionElement*>(element->hh.next);
            --m_uSpareCount;
            actions = element->actions;
            // Wipes old flags and hash links; the array was saved above and is put back below.
            memset(static_cast<void*>(element), 0, sizeof(*element));
        } else if (!(element = static_cast<_hashActionElement*>(calloc(1, sizeof(*element))))) {
            abort();
        }
        element->actions = actions;
        // Applies to a new entry only: adding with paused true to a target whose entry is running
        // leaves it running.
        element->paused = paused;
        element->target = target;
        target->retain();
        HASH_ADD_PTR(m_pTargets, target, element);
    }
    if (!element->actions)
        element->actions = new CCArray(4);
    element->actions->addObject(action);
    // Started last, since a start may run a call-back that removes actions and deletes the entry;
    // element must not be used after this.
    action->startWithTarget(target);
}

void CCActionManager::removeAllActions() {
    for (_hashActionElement* element = m_pTargets; element;) {
        _hashActionElement* next = static_cast<_hashActionElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* target) {
    _hashActionElement* element = findElement(target);
    if (!element)
        return;
    // The current action may be the caller, still inside its step(): the extra reference keeps it
    // alive until update() releases it.
    if (element->currentAction && !element->currentActionSalvaged && element->actions &&
        element->actions->containsObject(element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element->actions)
        element->actions->removeAllObjects();
    // update() still reads this entry after the step, so it is marked here and deleted there.
    if (m_pCurrentTarget == element)
        m_bCurrentTargetSalvaged = true;
    else
        deleteHashElement(element);
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action)
        return;
    // update() calls this after stop(), so the start target has to survive stop() for the entry to
    // be found.
    _hashActionElement* element = findElement(action->getStartTarget());
    if (!element || !element->actions)
        return;
    unsigned int index = element->actions->indexOfObject(action);
    if (index != CCArray::kNotFound)
        removeActionAtIndex(index, element);
}

void CCActionManager::removeActionByTag(int tag, CCObject* target) {
    _hashActionElement* element = findElement(target);
    if (!element || !element->actions)
        return;
    for (unsigned int i = 0; i < element->actions->count(); ++i) {
        CCAction* action = static_cast<CCAction*>(element->actions->objectAtIndex(i));
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAtIndex(i, element);
            // Leave at once, as the removal may have deleted the entry. Only the first match goes:
            // two actions with one tag need two calls.
            return;
        }
    }
}

void CCActionManager::removeActionAtIndex(unsigned int index, _hashActionElement* element) {
    CCAction* action = static_cast<CCAction*>(element->actions->objectAtIndex(index));
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    // With four actions and the walk at index 2, removing index 0 moves the last action to 2; the
    // walk drops to 1 and its increment brings it to that action.
    element->actions->removeObjectAtIndex(index);
    // Keep the walk in update on the action that moved into the freed place.
    // Below 0 the index wraps; the walk's increment brings it back to 0.
    if (element->actionIndex >= index)
        element->actionIndex--;

    if (element->actions->count() == 0) {
        if (m_pCurrentTarget == element)
            m_bCurrentTargetSalvaged = true;
        else
            deleteHashElement(element);
    }
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* target) {
    _hashActionElement* element = findElement(target);
    if (!element || !element->actions)
        return nullptr;
    for (CCObject* object : *element->actions) {
        CCAction* action = static_cast<CCAction*>(object);
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* target) {
    _hashActionElement* element = findElement(target);
    // Counts paused targets too, unlike numberOfRunningActions().
    return element && element->actions ? element->actions->count() : 0;
}

unsigned int CCActionManager::numberOfRunningActions() const {
    unsigned int count = 0;
    for (_hashActionElement* element = m_pTargets; element;
         element = static_cast<_hashActionElement*>(element->hh.next))
        if (!element->paused && element->actions)
            count += element->actions->count();
    return count;
}

void CCActionManager::pauseTarget(CCObject* target) {
    // Without an entry nothing is remembered: the paused argument of the next addAction decides.
    if (_hashActionElement* element = findElement(target))
        element->paused = true;
}

void CCActionManager::resumeTarget(CCObject* target) {
    if (_hashActionElement* element = findElement(target))
        element->paused = false;
}

bool CCActionManager::isTargetPaused(CCObject* target) {
    _hashActionElement* element = findElement(target);
    return element && element->paused;
}

void CCActionManager::update(float dt) {
    // Keep ourselves alive should an action purge the shared manager mid-step.
    retain();
    for (_hashActionElement* element = m_pTargets; element;) {
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;

        // Tested once per target: an action that pauses its own target does not hold back the
        // later ones in this pass.
        if (!element->paused) {
            // count() is read each round, so an action that a step appends behind the current one
            // is stepped in the same pass.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count();
                 element->actionIndex++) {
                // Nothing but this walk sets currentAction: the local stays equal to it.
                CCAction* action =
                    static_cast<CCAction*>(element->actions->objectAtIndex(element->actionIndex));
                element->currentAction = action;
                element->currentActionSalvaged = false;
                action->step(dt);

                if (element->currentActionSalvaged) {
                    // Removed during its own step: the extra reference kept it alive.
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    // Cleared first so the removal takes no extra reference.
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }

        // Taken after the steps: they may have added entries or removed others.
        _hashActionElement* next = static_cast<_hashActionElement*>(element->hh.next);
        // The count is checked again because an action may have been added after the entry was
        // emptied; such an entry stays.
        if (m_bCurrentTargetSalvaged && element->actions->count() == 0)
            deleteHashElement(element);
        element = next;
    }
    m_pCurrentTarget = nullptr;
    // May destroy the manager, so no member may be touched after it.
    release();
}
