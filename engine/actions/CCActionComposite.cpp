/*
 * Combines actions by driving the inner ones from the outer one's progress. A sequence splits its
 * progress between two parts, a spawn hands the same progress to both, and a repeat scales it by
 * the number of runs; longer lists are nested pairs. The endless repeat instead forwards frame
 * time through step. Inner actions must be started before they are updated, and each composite
 * keeps its own references to them, so temporary copies and autoreleased reverses can be let go
 * once it holds them.
 */
#include "engine/actions/CCActionComposite.h"

#include <math.h>
#include <cstdarg>

#include "engine/support/CCLog.h"

namespace {

// A copy of an inner action, owned by the caller (count 1).
template <class T> T* copyOf(T* action) {
    return static_cast<T*>(action->copy());
}

// Folds a null-ended list from the left into nested pairs made by Pair.
template <class Pair> CCFiniteTimeAction* foldPairs(CCFiniteTimeAction* first, va_list args) {
    CCFiniteTimeAction* folded = first;
    if (!folded)
        return nullptr;
    // The list must end with a null pointer, since that is the only thing that stops the reading.
    // For a, b, c the loop makes (a, b) and then ((a, b), c).
    while (CCFiniteTimeAction* next = va_arg(args, CCFiniteTimeAction*))
        folded = Pair::actionOneTwo(folded, next);
    return folded;
}

} // namespace

// ---- CCDelayTime ----

CCDelayTime* CCDelayTime::actionWithDuration(float duration) {
    CCDelayTime* action = new CCDelayTime();
    return ccActionAutoreleased(action, action->initWithDuration(duration));
}

CCObject* CCDelayTime::copyWithZone(CCZone* zone) {
    return ccActionCopyInto<CCDelayTime, CCActionInterval>(this, zone);
}

CCActionInterval* CCDelayTime::reverse() {
    // A wait is the same in both directions. Returning one rather than null lets sequences that
    // contain a delay be reversed, padded spawn parts among them.
    return CCDelayTime::actionWithDuration(m_fDuration);
}

// ---- CCSequence ----

CCSequence::~CCSequence() {
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSequence* CCSequence::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CCSequence* action = new CCSequence();
    return ccActionAutoreleased(action, action->initOneTwo(one, two));
}

CCFiniteTimeAction* CCSequence::actions(CCFiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    CCFiniteTimeAction* folded = foldPairs<CCSequence>(first, args);
    va_end(args);
    return folded;
}

bool CCSequence::initOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    if (!one || !two) {
        CCLOGERROR("CCSequence: a part is null; no sequence is made");
        return false;
    }
    // Parts of 1 s and 3 s give 4 s. Two parts of no duration give the smallest duration instead
    // of 0, which keeps the division in startWithTarget defined.
    initWithDuration(one->getDuration() + two->getDuration());
    ccActionHold(m_pOne, one);
    ccActionHold(m_pTwo, two);
    return true;
}

CCObject* CCSequence::copyWithZone(CCZone* zone) {
    CCSequence* copy = ccActionCopyInto<CCSequence, CCActionInterval>(this, zone);
    CCFiniteTimeAction* one = copyOf(m_pOne);
    CCFiniteTimeAction* two = copyOf(m_pTwo);
    copy->initOneTwo(one, two);
    // The sequence has retained both copies by now, so giving up the references from copyOf leaves
    // it as their owner.
    one->release();
    two->release();
    return copy;
}

void CCSequence::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    // With parts of 1 s and 3 s the split is 0.25. The parts are not started here; enterPart
    // starts each one when its turn comes, so the second sees the target as the first left it.
    m_split = m_pOne->getDuration() / m_fDuration;
    m_last = -1;
}

void CCSequence::stop() {
    // Both parts are stopped whichever was running, so a part can get stop after it has already
    // ended or before it was ever started.
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t) {
    int found;
    float progress;
    if (t >= m_split) {
        found = 1;
        // Rescales t to the second part's own 0 to 1: with split 0.25, t 0.4 gives 0.15 / 0.75 =
        // 0.2. A split of 1 means the second part takes no time, and the test avoids dividing by
        // zero.
        progress = m_split == 1.f ? 1.f : (t - m_split) / (1.f - m_split);
    } else {
        found = 0;
        // With split 0.25, t 0.1 is 0.4 of the first part. A split of 0 gets here when t is below
        // 0, as an ease can make it.
        progress = m_split != 0.f ? t / m_split : 1.f;
    }
    if (found != m_last) {
        enterPart(found, progress);
        return;
    }
    // Nearly every frame stays inside the part that ran last: only hand it on.
    (found ? m_pTwo : m_pOne)->update(progress);
}

void CCSequence::enterPart(int found, float progress) {
    CCFiniteTimeAction* parts[2] = {m_pOne, m_pTwo};
    // The first update already lies past `one`: it still runs, start to end.
    if (found == 1 && m_last == -1) {
        // Happens when the first part takes no time, as the split is then 0 and even update(0)
        // falls to the second, or when a long frame jumps past it.
        m_pOne->startWithTarget(m_pTarget);
        m_pOne->update(1.f);
        m_pOne->stop();
    }
    // The part that ran last ends first.
    if (m_last != -1) {
        parts[m_last]->update(1.f);
        parts[m_last]->stop();
    }
    // Starting comes before updating because a part may read its initial values from the target at
    // start, as CCFadeTo does with opacity.
    parts[found]->startWithTarget(m_pTarget);
    parts[found]->update(progress);
    m_last = found;
}

CCActionInterval* CCSequence::reverse() {
    CCFiniteTimeAction* two = m_pTwo->reverse();
    CCFiniteTimeAction* one = m_pOne->reverse();
    // Checked here because one part without a reverse, such as a CCFadeTo, makes the whole
    // sequence irreversible; this way initOneTwo logs no error for it.
    if (!one || !two)
        return nullptr;
    return CCSequence::actionOneTwo(two, one);
}

// ---- CCSpawn ----

CCSpawn::~CCSpawn() {
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSpawn* CCSpawn::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CCSpawn* action = new CCSpawn();
    return ccActionAutoreleased(action, action->initOneTwo(one, two));
}

CCFiniteTimeAction* CCSpawn::actions(CCFiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    CCFiniteTimeAction* folded = foldPairs<CCSpawn>(first, args);
    va_end(args);
    return folded;
}

bool CCSpawn::initOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    if (!one || !two) {
        CCLOGERROR("CCSpawn: a part is null; no spawn is made");
        return false;
    }
    float d1 = one->getDuration();
    float d2 = two->getDuration();
    // Parts of 1 s and 3 s give a 3 s spawn, and the first becomes a sequence of itself and a 2 s
    // delay. At t 0.5 that sequence is past its split of 1/3 and already waiting.
    initWithDuration(fmaxf(d1, d2));
    if (d1 > d2)
        two = CCSequence::actionOneTwo(two, CCDelayTime::actionWithDuration(d1 - d2));
    else if (d2 > d1)
        one = CCSequence::actionOneTwo(one, CCDelayTime::actionWithDuration(d2 - d1));
    // A padding sequence is autoreleased and holds the original part, so the spawn must retain the
    // sequence, not the part it was given.
    setParts(one, two);
    return true;
}

void CCSpawn::setParts(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    ccActionHold(m_pOne, one);
    ccActionHold(m_pTwo, two);
}

CCObject* CCSpawn::copyWithZone(CCZone* zone) {
    // The parts are already padded; padding them again could add a sliver of
    // delay where float rounding left the padded part an ulp longer.
    CCSpawn* copy = ccActionCopyInto<CCSpawn, CCActionInterval>(this, zone);
    CCFiniteTimeAction* one = copyOf(m_pOne);
    CCFiniteTimeAction* two = copyOf(m_pTwo);
    copy->setParts(one, two);
    one->release();
    two->release();
    return copy;
}

void CCSpawn::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    // Unlike in a sequence, both parts start at once, so both read the target's state before
    // either has changed it.
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void CCSpawn::stop() {
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float t) {
    // The first part is updated before the second, so where both set the same property the second
    // one's value stands.
    if (m_pOne)
        m_pOne->update(t);
    if (m_pTwo)
        m_pTwo->update(t);
}

CCActionInterval* CCSpawn::reverse() {
    CCFiniteTimeAction* one = m_pOne->reverse();
    CCFiniteTimeAction* two = m_pTwo->reverse();
    if (!one || !two)
        return nullptr;
    // A padded part reverses into its delay followed by its reversed action, so with 1 s and 3 s
    // parts the shorter one now begins after 2 s and both end together.
    return CCSpawn::actionOneTwo(one, two);
}

// ---- CCRepeat ----

CCRepeat::~CCRepeat() {
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCRepeat* CCRepeat::actionWithAction(CCFiniteTimeAction* action, unsigned int times) {
    CCRepeat* repeat = new CCRepeat();
    return ccActionAutoreleased(repeat, repeat->initWithAction(action, times));
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* action, unsigned int times) {
    if (!action) {
        CCLOGERROR("CCRepeat: the action to repeat is null");
        return false;
    }
    // Zero times gives a product of 0, which initWithDuration raises to the smallest duration.
    initWithDuration(action->getDuration() * static_cast<float>(times));
    m_uTimes = times;
    m_uTotal = 0;
    ccActionHold(m_pInnerAction, action);
    return true;
}

CCObject* CCRepeat::copyWithZone(CCZone* zone) {
    CCRepeat* copy = ccActionCopyInto<CCRepeat, CCActionInterval>(this, zone);
    CCFiniteTimeAction* inner = copyOf(m_pInnerAction);
    copy->initWithAction(inner, m_uTimes);
    inner->release();
    return copy;
}

void CCRepeat::startWithTarget(CCObject* target) {
    m_uTotal = 0;
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeat::stop() {
    m_pInnerAction->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float t) {
    // Progress measured in runs: the whole part counts runs and the fraction is the place within
    // one. With 3 times, t 0.5 is 1.5 runs, so if none is counted yet the first is closed and the
    // second starts at 0.5.
    float runs = t * static_cast<float>(m_uTimes);
    if (runs > static_cast<float>(m_uTotal) + 1.f) {
        // A run has ended since the last update: close it and begin the next.
        m_pInnerAction->update(1.f);
        ++m_uTotal;
        m_pInnerAction->stop();
        m_pInnerAction->startWithTarget(m_pTarget);
        // Reached when t goes past 1, as an overshooting ease can make it: with 2 times, one run
        // counted and t 1.1, runs is 2.2 and the last run closes here.
        if (m_uTotal == m_uTimes)
            m_pInnerAction->update(0.f); // ends at the state of a fresh start
        else
            m_pInnerAction->update(runs - static_cast<float>(m_uTotal));
        return;
    }
    float within = fmodf(runs, 1.f);
    // At the very end runs is a whole number and its remainder is 0, which would put the inner
    // action back at its beginning. Forcing 1 shows its end state, and counting the run lets
    // isDone become true.
    if (t == 1.f) {
        within = 1.f;
        ++m_uTotal;
    }
    m_pInnerAction->update(fminf(within, 1.f));
}

bool CCRepeat::isDone() {
    // Counts runs rather than elapsed time, so a repeat that fell behind keeps getting update(1)
    // past its duration until the remaining runs are closed.
    return m_uTotal == m_uTimes;
}

CCActionInterval* CCRepeat::reverse() {
    CCFiniteTimeAction* inner = m_pInnerAction->reverse();
    return inner ? CCRepeat::actionWithAction(inner, m_uTimes) : nullptr;
}

// ---- CCRepeatForever ----

CCRepeatForever::~CCRepeatForever() {
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCRepeatForever* CCRepeatForever::actionWithAction(CCActionInterval* action) {
    CCRepeatForever* repeat = new CCRepeatForever();
    return ccActionAutoreleased(repeat, repeat->initWithAction(action));
}

bool CCRepeatForever::initWithAction(CCActionInterval* action) {
    if (!action) {
        CCLOGERROR("CCRepeatForever: the action to repeat is null");
        return false;
    }
    // No initWithDuration call is made, which is what leaves the duration at 0.
    ccActionHold(m_pInnerAction, action);
    return true;
}

CCObject* CCRepeatForever::copyWithZone(CCZone* zone) {
    // Not an interval copy: that would give the copy the 2^-23 s duration.
    CCRepeatForever* copy = ccActionCopyInto<CCRepeatForever, CCFiniteTimeAction>(this, zone);
    CCActionInterval* inner = copyOf(m_pInnerAction);
    copy->initWithAction(inner);
    inner->release();
    return copy;
}

void CCRepeatForever::startWithTarget(CCObject* target) {
    // Sets the target that step needs again each time it restarts the inner action.
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::step(float dt) {
    m_pInnerAction->step(dt);
    if (m_pInnerAction->isDone()) {
        // The inner action is started again without a stop in between, so its startWithTarget has
        // to reset all its run-time state. The step after it is a first tick, which ignores dt and
        // applies update(0): a 1 s action at 0.25 s per frame therefore begins a new cycle every 4
        // frames.
        m_pInnerAction->startWithTarget(m_pTarget);
        m_pInnerAction->step(dt);
    }
}

CCActionInterval* CCRepeatForever::reverse() {
    // The inner action's reverse can be null, and then no repeat is made.
    CCActionInterval* inner = m_pInnerAction->reverse();
    return inner ? CCRepeatForever::actionWithAction(inner) : nullptr;
}
