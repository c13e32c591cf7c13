/*
 * Carries each touch phase through two handler lists sorted by priority: touch by touch through
 * the targeted list, then the remaining set through the standard list. Claims are kept in each
 * targeted handler's own set, filled when a touch begins and consulted in the later phases. Every
 * path that calls delegates raises the lock depth first; while it is above zero, registrations and
 * removals are queued, so the lists are not changed under a running loop, and unlock() applies
 * them once the depth is back at zero.
 */
#include "engine/touch/CCTouchDispatcher.h"

#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDelegate.h"
#include "engine/touch/CCTouchHandler.h"
#include "engine/support/CCWorldReset.h"

namespace {
// Compares delegate pointers only, and answers -1 when no handler in the array has this one.
int handlerIndexOf(CCMutableArray<CCTouchHandler*>* array, CCTouchDelegate* delegate) {
    for (unsigned int i = 0; i < array->count(); ++i)
        if (array->getObjectAtIndex(i)->getDelegate() == delegate)
            return static_cast<int>(i);
    return -1;
}
} // namespace

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() {
    // The initialiser runs once, so the purge is registered a single time. Purging empties this
    // instance instead of deleting it, so the pointer stays good.
    static CCTouchDispatcher* s_dispatcher = [] {
        ccRegisterWorldPurge("CCTouchDispatcher", kCCPurgeEngine, &CCTouchDispatcher::purgeSharedDispatcher);
        return new CCTouchDispatcher();
    }();
    return s_dispatcher;
}

void CCTouchDispatcher::purgeSharedDispatcher() {
    CCTouchDispatcher* dispatcher = sharedDispatcher();
    dispatcher->m_nLockDepth = 0;
    dispatcher->m_bToAdd = dispatcher->m_bToRemove = dispatcher->m_bToQuit = false;
    // The queues are emptied along with the lists, so nothing requested before the reset is
    // applied after it.
    dispatcher->m_pHandlersToAdd->removeAllObjects();
    dispatcher->m_delegatesToRemove.clear();
    dispatcher->forceRemoveAllDelegates();
    dispatcher->m_nHolds = 0;
    // Holds taken earlier carry the old generation and now read as free. Their release therefore
    // leaves the count alone, which was just set to zero and would otherwise go negative.
    if (++dispatcher->m_uHoldGeneration == 0)
        dispatcher->m_uHoldGeneration = 1; // 0 marks a free hold
}

CCTouchDispatcher::CCTouchDispatcher()
    : m_pTargetedHandlers(new CCMutableArray<CCTouchHandler*>(8)),
      m_pStandardHandlers(new CCMutableArray<CCTouchHandler*>(4)),
      m_pHandlersToAdd(new CCMutableArray<CCTouchHandler*>(8)) {
    m_delegatesToRemove.reserve(8);
}

CCTouchDispatcher::~CCTouchDispatcher() {
    m_pTargetedHandlers->release();
    m_pStandardHandlers->release();
    m_pHandlersToAdd->release();
}

// ---- registration ----

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, CCMutableArray<CCTouchHandler*>* array) {
    // Counts the handlers of strictly smaller priority, which in a sorted array is the index of
    // the first one that is not smaller. Inserting there puts a newcomer ahead of its equals: with
    // priorities -1, 0, 0, 5 a new 0 gets index 1. The duplicate check covers this one array, so a
    // delegate can be registered once in each list.
    unsigned int lower = 0;
    for (CCTouchHandler* existing : *array) {
        if (existing->getDelegate() == handler->getDelegate())
            return; // the first registration stands
        if (existing->getPriority() < handler->getPriority())
            ++lower;
    }
    array->insertObjectAtIndex(handler, lower);
}

void CCTouchDispatcher::addHandler(CCTouchHandler* handler) {
    // The handler factories answer null for a delegate they refuse.
    if (!handler)
        return;
    if (!isLocked()) {
        bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler) != nullptr;
        forceAddHandler(handler, targeted ? m_pTargetedHandlers : m_pStandardHandlers);
        return;
    }
    // Withdrawing a queued removal discards the new handler, so the delegate keeps its old
    // priority, swallow setting and claimed touches.
    CCTouchDelegate* delegate = handler->getDelegate();
    for (auto it = m_delegatesToRemove.begin(); it != m_delegatesToRemove.end(); ++it) {
        if (*it == delegate) {
            // Removed and added again in one dispatch: the registration simply stays.
            m_delegatesToRemove.erase(it);
            return;
        }
    }
    // Duplicates are not looked for here; forceAddHandler() turns them away when the queue is
    // applied.
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority) {
    addHandler(CCStandardTouchHandler::handlerWithDelegate(delegate, priority));
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallows) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallows));
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* delegate) {
    // Both lists are searched because a delegate may stand in each, so one call can end two
    // registrations.
    int index = handlerIndexOf(m_pStandardHandlers, delegate);
    if (index >= 0)
        m_pStandardHandlers->removeObjectAtIndex(static_cast<unsigned int>(index));
    index = handlerIndexOf(m_pTargetedHandlers, delegate);
    if (index >= 0)
        m_pTargetedHandlers->removeObjectAtIndex(static_cast<unsigned int>(index));
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
    if (!delegate)
        return;
    if (!isLocked()) {
        forceRemoveDelegate(delegate);
        return;
    }
    int pending = handlerIndexOf(m_pHandlersToAdd, delegate);
    if (pending >= 0) {
        // Added and removed again in one dispatch: it never comes in.
        m_pHandlersToAdd->removeObjectAtIndex(static_cast<unsigned int>(pending));
        return;
    }
    // The pointer is later only compared with those in the lists, not dereferenced, so queueing a
    // delegate that is not registered simply matches nothing.
    m_delegatesToRemove.push_back(delegate);
    m_bToRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

void CCTouchDispatcher::removeAllDelegates() {
    if (isLocked())
        m_bToQuit = true;
    else
        forceRemoveAllDelegates();
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* delegate) {
    int index = handlerIndexOf(m_pTargetedHandlers, delegate);
    if (index >= 0)
        return m_pTargetedHandlers->getObjectAtIndex(static_cast<unsigned int>(index));
    index = handlerIndexOf(m_pStandardHandlers, delegate);
    if (index >= 0)
        return m_pStandardHandlers->getObjectAtIndex(static_cast<unsigned int>(index));
    return nullptr;
}

std::vector<CCTouchDelegate*> CCTouchDispatcher::targetedDelegates() const {
    // Plain pointers without a retain; the registrations, not this vector, keep the delegates
    // alive.
    std::vector<CCTouchDelegate*> delegates;
    for (CCTouchHandler* handler : *m_pTargetedHandlers)
        delegates.push_back(handler->getDelegate());
    return delegates;
}

// ---- dispatch ----

void CCTouchDispatcher::touches(CCSet* touches, CCEvent* event, unsigned int phase) {
    if (!touches || phase >= ccTouchMax)
        return;
    ++m_nLockDepth;
    // Keeps the set alive even if a callback drops the last other reference.
    touches->retain();

    // The lock is already held, so registrations made by callbacks are queued and these counts
    // stay true for the whole dispatch.
    unsigned int targetedCount = m_pTargetedHandlers->count();
    unsigned int standardCount = m_pStandardHandlers->count();
    // With both kinds present, swallowed touches are taken out of a copy so
    // the standard delegates see only what is left.
    CCSet* mutableTouches = (targetedCount && standardCount) ? touches->mutableCopy() : touches;

    if (targetedCount) {
        // Walks the caller's set while swallowed touches are removed from the copy, so the removal
        // does not disturb this loop.
        for (CCObject* object : *touches) {
            CCTouch* touch = static_cast<CCTouch*>(object);
            for (CCTouchHandler* base : *m_pTargetedHandlers) {
                // The cast relies on addHandler() and unlock() putting only targeted handlers in
                // this list.
                auto* handler = static_cast<CCTargetedTouchHandler*>(base);
                CCTouchDelegate* delegate = handler->getDelegate();
                CCSet* claimed = handler->getClaimedTouches();
                bool taken = false;
                if (phase == CCTOUCHBEGAN) {
                    if (delegate->ccTouchBegan(touch, event)) {
                        claimed->addObject(touch);
                        taken = true;
                    }
                } else if (claimed->containsObject(touch)) {
                    // Set before the callback, so a touch whose claim is withdrawn by
                    // cancelTouch() during the callback is still swallowed in this phase.
                    taken = true;
                    if (phase == CCTOUCHMOVED) {
                        delegate->ccTouchMoved(touch, event);
                    } else {
                        if (phase == CCTOUCHENDED)
                            delegate->ccTouchEnded(touch, event);
                        else
                            delegate->ccTouchCancelled(touch, event);
                        claimed->removeObject(touch);
                    }
                }
                // Swallowing needs a claim, and it applies again in each later phase. Take
                // targeted A (swallows) before B (does not), one standard delegate, and touches t1
                // and t2 of which A claims t1: B is offered t2 alone, and the standard delegate
                // gets a set with only t2.
                if (taken && handler->isSwallowsTouches()) {
                    if (mutableTouches != touches)
                        mutableTouches->removeObject(touch);
                    break;
                }
            }
        }
    }

    // When every touch was swallowed, the standard delegates get no call instead of an empty set.
    if (standardCount && mutableTouches->count() > 0) {
        for (CCTouchHandler* handler : *m_pStandardHandlers) {
            CCTouchDelegate* delegate = handler->getDelegate();
            switch (phase) {
            case CCTOUCHBEGAN:
                delegate->ccTouchesBegan(mutableTouches, event);
                break;
            case CCTOUCHMOVED:
                delegate->ccTouchesMoved(mutableTouches, event);
                break;
            case CCTOUCHENDED:
                delegate->ccTouchesEnded(mutableTouches, event);
                break;
            // Only CCTOUCHCANCELLED can arrive here, since larger phase values returned at the
            // top.
            default:
                delegate->ccTouchesCancelled(mutableTouches, event);
                break;
            }
        }
    }

    if (mutableTouches != touches)
        mutableTouches->release();
    touches->release();
    unlock();
}

void CCTouchDispatcher::cancelClaims(CCSet* touches, CCEvent* event) {
    if (!touches || m_pTargetedHandlers->count() == 0)
        return;
    ++m_nLockDepth;
    touches->retain();
    for (CCObject* object : *touches) {
        CCTouch* touch = static_cast<CCTouch*>(object);
        // The loop does not stop at the first claimer: delegates that do not swallow can share a
        // touch, and each must hear of the cancel.
        for (CCTouchHandler* base : *m_pTargetedHandlers) {
            auto* handler = static_cast<CCTargetedTouchHandler*>(base);
            CCSet* claimed = handler->getClaimedTouches();
            if (!claimed->containsObject(touch))
                continue;
            // Dropped before the callback, so a nested call for the same touch no longer finds
            // this handler among its claimers.
            claimed->removeObject(touch);
            handler->getDelegate()->ccTouchCancelled(touch, event);
        }
    }
    touches->release();
    unlock();
}

void CCTouchDispatcher::cancelTouch(CCTouch* touch, CCEvent* event,
                                    const std::function<bool(CCTouchDelegate*)>& which) {
    if (!touch || !which)
        return;
    // Called from inside a callback, this takes the depth from 1 to 2 and unlock() brings it back
    // to 1, so queued changes still wait for the outer dispatch. That dispatch checks the claimed
    // sets handler by handler, so a claimer cancelled here before its turn is passed over.
    ++m_nLockDepth;
    // The claimed set gives up its reference before the delegate is called, so the touch needs one
    // of its own until the loop ends.
    touch->retain();
    for (CCTouchHandler* base : *m_pTargetedHandlers) {
        auto* handler = static_cast<CCTargetedTouchHandler*>(base);
        CCSet* claimed = handler->getClaimedTouches();
        // The claim is tested first, so the predicate is asked only about delegates that hold this
        // touch.
        if (!claimed->containsObject(touch) || !which(handler->getDelegate()))
            continue;
        claimed->removeObject(touch);
        handler->getDelegate()->ccTouchCancelled(touch, event);
    }
    touch->release();
    unlock();
}

void CCTouchDispatcher::unlock() {
    if (--m_nLockDepth > 0)
        return;
    if (m_bToRemove) {
        m_bToRemove = false;
        std::vector<CCTouchDelegate*> waiting;
        // Emptied by the swap before any handler goes. Dropping a handler can destroy its
        // delegate, and a removal requested from that destructor finds the depth at zero and acts
        // directly, without touching the vector being walked.
        waiting.swap(m_delegatesToRemove);
        for (CCTouchDelegate* delegate : waiting)
            forceRemoveDelegate(delegate);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        CCMutableArray<CCTouchHandler*>* waiting = m_pHandlersToAdd;
        // A fresh queue takes over, so the array being walked below receives no new entries.
        m_pHandlersToAdd = new CCMutableArray<CCTouchHandler*>(8);
        for (CCTouchHandler* handler : *waiting) {
            bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler) != nullptr;
            forceAddHandler(handler, targeted ? m_pTargetedHandlers : m_pStandardHandlers);
        }
        waiting->release();
    }
    // Comes after the additions, so handlers queued in the same dispatch are dropped as well.
    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* event) {
    // A touch that begins under a hold is offered to nobody. Without a claim, the targeted
    // delegates do not see its later phases either, even if the hold ends before the finger lifts.
    if (isDispatchEvents())
        this->touches(touches, event, CCTOUCHBEGAN);
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* event) {
    // A dropped move leaves the claims as they are, so the claimers carry on with the touch if the
    // hold ends in time.
    if (isDispatchEvents())
        this->touches(touches, event, CCTOUCHMOVED);
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* event) {
    if (isDispatchEvents())
        this->touches(touches, event, CCTOUCHENDED);
    else
        cancelClaims(touches, event);
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* event) {
    if (isDispatchEvents())
        this->touches(touches, event, CCTOUCHCANCELLED);
    else
        cancelClaims(touches, event);
}
