#pragma once
// Turns the platform's fingers into CCTouch objects with stable slot numbers
// 0 to 10 and hands the touch set of each event to a receiver (the GL view
// bridge). A window feeds it the fingers of each event; tests feed it
// scripted fingers the same way.
//
// A finger is known by the id the platform gives it while it is down. Rules
// for what the platform reports:
//  - began: a finger already down is skipped; a finger that finds all eleven
//    slots taken drops the whole event (fingers placed before it in the same
//    event keep their slots and are delivered from their next move on);
//  - moved: a finger that is not down drops the whole event;
//  - ended / cancelled: a finger that is not down is ignored; the others end
//    as usual, so a real finger is never left down because a stray one came
//    with it.
// A new touch's previous location is (0, 0); each move makes the current
// location the previous one.
//
// Ownership: the table owns each touch while its finger is down; the set
// handed on retains its touches, so an ended touch lives until its dispatch is
// over. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/support/CCObject.h"

class CCSet;
class CCTouch;

// One finger of a platform event: its id and its location in view points,
// origin at the top left.
struct CCPlatformTouch {
    intptr_t id;
    float x;
    float y;
};

// What receives the sets; a bridge or a test.
class CCTouchSetReceiver {
public:
    virtual ~CCTouchSetReceiver() = default;
    virtual void touchesBegan(CCSet* touches) = 0;
    virtual void touchesMoved(CCSet* touches) = 0;
    virtual void touchesEnded(CCSet* touches) = 0;
    virtual void touchesCancelled(CCSet* touches) = 0;
};

class CCTouchSlots {
public:
    static constexpr int kMaxTouches = 11;

    // The receiver is not owned and must outlive its use.
    explicit CCTouchSlots(CCTouchSetReceiver* receiver) : m_pReceiver(receiver) {}
    ~CCTouchSlots();
    CCTouchSlots(const CCTouchSlots&) = delete;
    CCTouchSlots& operator=(const CCTouchSlots&) = delete;

    void touchesBegan(const std::vector<CCPlatformTouch>& fingers);
    void touchesMoved(const std::vector<CCPlatformTouch>& fingers);
    void touchesEnded(const std::vector<CCPlatformTouch>& fingers);
    void touchesCancelled(const std::vector<CCPlatformTouch>& fingers);

    // Lowest free slot, now marked used; -1 when all eleven are taken.
    int getUnUsedIndex();
    // Frees a slot; values outside 0..10 are ignored.
    void removeUsedIndexBit(int index);
    // Bit n set: slot n in use.
    unsigned int getIndexBitsUsed() const { return m_uIndexBitsUsed; }
    // The touch in a slot, or null.
    CCTouch* touchInSlot(int index) const;
    // Forgets every finger without telling anyone (the window went away).
    void reset();

private:
    // Ends the known fingers of an event (their touches go into the set).
    CCSet* liftFingers(const std::vector<CCPlatformTouch>& fingers);

    CCTouchSetReceiver* m_pReceiver;
    CCTouch* m_pTouches[kMaxTouches] = {};
    std::map<intptr_t, int> m_slotOfFinger;
    unsigned int m_uIndexBitsUsed = 0;
};
