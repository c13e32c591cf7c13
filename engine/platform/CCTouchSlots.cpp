/*
 * Each finger of an event is matched to a slot through m_slotOfFinger; the bit mask, m_pTouches
 * and that map change together, so a taken slot has its bit, its touch and its finger. Began
 * events fill slots, moved events look them up, and ended or cancelled events empty them in
 * liftFingers before the receiver is called. The set built for an event is released here after the
 * dispatch, so a receiver that keeps it must retain it.
 */
#include "engine/platform/CCTouchSlots.h"

#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"

CCTouchSlots::~CCTouchSlots() {
    reset();
}

// With slots 0, 1 and 3 taken (mask 0b1011) this returns 2 and leaves 0b1111.
int CCTouchSlots::getUnUsedIndex() {
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!(m_uIndexBitsUsed & (1u << i))) {
            m_uIndexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void CCTouchSlots::removeUsedIndexBit(int index) {
    if (index < 0 || index >= kMaxTouches)
        return;
    m_uIndexBitsUsed &= ~(1u << index);
}

CCTouch* CCTouchSlots::touchInSlot(int index) const {
    return index >= 0 && index < kMaxTouches ? m_pTouches[index] : nullptr;
}

void CCTouchSlots::reset() {
    for (CCTouch*& touch : m_pTouches)
        CC_SAFE_RELEASE_NULL(touch);
    m_slotOfFinger.clear();
    m_uIndexBitsUsed = 0;
}

void CCTouchSlots::touchesBegan(const std::vector<CCPlatformTouch>& fingers) {
    CCSet* set = new CCSet();
    for (const CCPlatformTouch& finger : fingers) {
        if (m_slotOfFinger.count(finger.id))
            continue;
        int slot = getUnUsedIndex();
        if (slot < 0) {
            // A twelfth finger: nothing of this event is delivered.
            set->release();
            return;
        }
        CCTouch* touch = new CCTouch(slot);
        touch->setTouchInfo(0, finger.x, finger.y);
        m_pTouches[slot] = touch;
        m_slotOfFinger[finger.id] = slot;
        set->addObject(touch);
    }
    if (set->count() > 0 && m_pReceiver)
        m_pReceiver->touchesBegan(set);
    set->release();
}

// All fingers are checked before any touch is updated, so a dropped event changes no location. The
// check also protects the lookup below: operator[] would insert an unknown id with slot 0.
void CCTouchSlots::touchesMoved(const std::vector<CCPlatformTouch>& fingers) {
    for (const CCPlatformTouch& finger : fingers)
        if (!m_slotOfFinger.count(finger.id))
            return; // a finger that is not down: the event is not ours to trust
    CCSet* set = new CCSet();
    for (const CCPlatformTouch& finger : fingers) {
        CCTouch* touch = m_pTouches[m_slotOfFinger[finger.id]];
        touch->setTouchInfo(0, finger.x, finger.y);
        set->addObject(touch);
    }
    if (m_pReceiver)
        m_pReceiver->touchesMoved(set);
    set->release();
}

// The caller owns the returned set and must release it. The slots are already free when the
// receiver runs, so touchInSlot gives null for a lifted finger by then.
CCSet* CCTouchSlots::liftFingers(const std::vector<CCPlatformTouch>& fingers) {
    CCSet* set = new CCSet();
    for (const CCPlatformTouch& finger : fingers) {
        auto it = m_slotOfFinger.find(finger.id);
        if (it == m_slotOfFinger.end())
            continue;
        int slot = it->second;
        CCTouch* touch = m_pTouches[slot];
        touch->setTouchInfo(0, finger.x, finger.y);
        set->addObject(touch); // keeps it alive through the dispatch
        m_slotOfFinger.erase(it);
        touch->release();
        m_pTouches[slot] = nullptr;
        removeUsedIndexBit(slot);
    }
    return set;
}

void CCTouchSlots::touchesEnded(const std::vector<CCPlatformTouch>& fingers) {
    CCSet* set = liftFingers(fingers);
    if (set->count() > 0 && m_pReceiver)
        m_pReceiver->touchesEnded(set);
    set->release();
}

void CCTouchSlots::touchesCancelled(const std::vector<CCPlatformTouch>& fingers) {
    CCSet* set = liftFingers(fingers);
    if (set->count() > 0 && m_pReceiver)
        m_pReceiver->touchesCancelled(set);
    set->release();
}
