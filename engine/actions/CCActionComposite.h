#pragma once
// Actions that order other actions in time, and the plain wait they pad with.
// Game code builds nearly every timed flow from these: a CCSequence of node
// changes, a CCDelayTime and a call-back.
//
// Ownership: a composite retains its inner actions and releases them when it
// is destroyed; copying a composite copies its inner actions, so the copy and
// the source never share one. Factories return autoreleased actions, or null
// when an inner action is missing (logged).
#include "engine/actions/CCAction.h"

// Waits its duration and changes nothing.
class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* actionWithDuration(float duration);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override {}
    CCActionInterval* reverse() override;
};

// Runs `one`, then `two`. Each part gets update(1) and stop before the next
// starts, so a part that takes no time (a call-back) still runs; a call-back
// placed first fires in the sequence's first step.
class CCSequence : public CCActionInterval {
public:
    ~CCSequence() override;

    static CCSequence* actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // actions(a, b, c, ..., nullptr): folded from the left, ((a, b), c), ...; a
    // single action comes back unchanged; a null first action gives null.
    static CCFiniteTimeAction* actions(CCFiniteTimeAction* first, ...);

    // Duration is one's plus two's. False when either part is null.
    bool initOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void stop() override;
    void update(float t) override;
    // Two's reverse, then one's; null when a part has no reverse.
    CCActionInterval* reverse() override;

private:
    // Moves on to part `found` (0 or 1) at progress; kept out of update so the
    // usual frame, which stays in its part, pays for no more than a call.
    [[gnu::noinline]] void enterPart(int found, float progress);

    CCFiniteTimeAction* m_pOne = nullptr;
    CCFiniteTimeAction* m_pTwo = nullptr;
    // The share of the time that falls to `one`.
    float m_split = 0.f;
    // The part that ran last; -1 before any.
    int m_last = -1;
};

// Runs `one` and `two` together. The shorter one is padded with a delay so
// both see the same progress t and the spawn lasts as long as the longer.
class CCSpawn : public CCActionInterval {
public:
    ~CCSpawn() override;

    static CCSpawn* actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // As CCSequence::actions, nesting spawns.
    static CCFiniteTimeAction* actions(CCFiniteTimeAction* first, ...);

    bool initOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void stop() override;
    void update(float t) override;
    // A spawn of the (padded) parts' reverses; null when one has none.
    CCActionInterval* reverse() override;

private:
    // Holds the two parts as they are (already padded).
    void setParts(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCFiniteTimeAction* m_pOne = nullptr;
    CCFiniteTimeAction* m_pTwo = nullptr;
};

// Runs its inner action `times` times in a row, restarting it on the target at
// each run boundary. Only one boundary is handled per update: a frame that
// jumps over several runs catches up over the following frames. With times 0
// the inner action gets update(0) once and the repeat is done.
class CCRepeat : public CCActionInterval {
public:
    ~CCRepeat() override;

    static CCRepeat* actionWithAction(CCFiniteTimeAction* action, unsigned int times);
    // Duration is times x the inner duration. False for a null action.
    bool initWithAction(CCFiniteTimeAction* action, unsigned int times);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() override;
    // The inner reverse repeated as often; null when the inner has none.
    CCActionInterval* reverse() override;

private:
    unsigned int m_uTimes = 0;
    // Runs completed so far.
    unsigned int m_uTotal = 0;
    CCFiniteTimeAction* m_pInnerAction = nullptr;
};

// Runs its inner action over and over until removed. It drives the inner
// action through its own step, so it only works when run directly: inside a
// sequence, spawn or repeat it gets update calls, which do nothing. Each new
// cycle starts with update(0) in the frame the last one ended; the time that
// ran past the end of a cycle is dropped. Stopping it leaves the inner action
// as it is (not stopped).
class CCRepeatForever : public CCActionInterval {
public:
    ~CCRepeatForever() override;

    static CCRepeatForever* actionWithAction(CCActionInterval* action);
    // Duration stays 0. False for a null action.
    bool initWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void step(float dt) override;
    void update(float t) override {}
    bool isDone() override { return false; }
    CCActionInterval* reverse() override;

private:
    CCActionInterval* m_pInnerAction = nullptr;
};
