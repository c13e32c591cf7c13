#pragma once
// The action base classes. An action is a time-based change of a target (most
// often a node): made by a factory (autoreleased), handed to the action manager
// with its target (CCNode::runAction or CCActionManager::addAction), stepped
// once per frame and removed when done.
//
// Targets are not retained by the action; the manager's entry retains the
// target while the target has actions. `startTarget` stays set after the
// action stops (the manager finds the action's entry under it); `target` is set
// while the action runs. Actions that change a node cast the target to CCNode.
//
// Copying: copy() gives a new action of the same class with the same
// construction values (tag, duration, each class's parameters, copies of inner
// actions) and fresh run-time state. Subclasses implement copyWithZone: fill
// zone->m_pCopyObject when given, else a new object of their own class, then
// call their base's copyWithZone with a zone holding it.
#include "engine/support/CCObject.h"

class CCNode;
class CCRGBAProtocol;

// Starts a copy of class T from source: takes the object the zone holds (a
// subclass is filling it) or makes a new T, then lets Base copy its own part
// (tag, duration, ...) into it. The caller then initialises T's parameters.
template <class T, class Base> T* ccActionCopyInto(Base* source, CCZone* zone) {
    T* copy = zone && zone->m_pCopyObject ? static_cast<T*>(zone->m_pCopyObject) : new T();
    CCZone base(copy);
    source->Base::copyWithZone(&base);
    return copy;
}

// What a factory returns: the action autoreleased when its init succeeded,
// else null (the action is freed).
template <class T> T* ccActionAutoreleased(T* action, bool initialised) {
    if (!initialised) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Points slot at an inner action: retains the new one before releasing the old
// one, so setting the same action again is safe. Null allowed.
template <class T> void ccActionHold(T*& slot, T* action) {
    CC_SAFE_RETAIN(action);
    CC_SAFE_RELEASE(slot);
    slot = action;
}

class CCAction : public CCObject {
public:
    // The copy carries only the tag.
    CCObject* copyWithZone(CCZone* zone) override;
    // update(t): progress t, 0 to 1 from the action's own step, outside that
    // range when an ease or a repeat drives it. Nothing here.
    void update(float t) override {}
    virtual bool isDone() { return true; }
    // Sets startTarget and target.
    virtual void startWithTarget(CCObject* target);
    // Clears target.
    virtual void stop();
    // One frame of dt seconds. Nothing here.
    virtual void step(float dt) {}

    CCObject* getTarget() const { return m_pTarget; }
    void setTarget(CCObject* target) {
        m_pTarget = target;
        forgetCasts();
    }
    CCObject* getStartTarget() const { return m_pStartTarget; }
    void setStartTarget(CCObject* target) { m_pStartTarget = target; }
    // -1 means no tag.
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    // The target as a node and as a colour target (null when it is none),
    // cast once per target: a cast every frame cost more than the update.
    CCNode* targetNode() {
        if (m_nodeCastFor != m_pTarget)
            castTargetToNode();
        return m_castNode;
    }
    CCRGBAProtocol* targetColor() {
        if (m_colorCastFor != m_pTarget)
            castTargetToColor();
        return m_castColor;
    }

    CCObject* m_pStartTarget = nullptr;
    CCObject* m_pTarget = nullptr;
    int m_nTag = -1;

private:
    void castTargetToNode();
    void castTargetToColor();
    void forgetCasts() {
        m_nodeCastFor = m_colorCastFor = nullptr;
        m_castNode = nullptr;
        m_castColor = nullptr;
    }
    CCObject* m_nodeCastFor = nullptr; // the target m_castNode is of
    CCObject* m_colorCastFor = nullptr;
    CCNode* m_castNode = nullptr;
    CCRGBAProtocol* m_castColor = nullptr;
};

// An action with a duration in seconds.
class CCFiniteTimeAction : public CCAction {
public:
    // The copy carries the tag and the duration.
    CCObject* copyWithZone(CCZone* zone) override;
    // A new autoreleased action that plays this one backwards, or null where
    // the class has no reverse.
    virtual CCFiniteTimeAction* reverse() { return nullptr; }

    float getDuration() const { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

protected:
    float m_fDuration = 0.f;
};

// An action that runs over its duration. Its first step applies update(0)
// without counting the frame's time; each later step adds dt to elapsed and
// applies update(min(1, elapsed / duration)). Done when elapsed >= duration.
class CCActionInterval : public CCFiniteTimeAction {
public:
    // Duration 0 becomes 2^-23 s so elapsed / duration is always defined. A
    // negative or NaN duration (a caller's subtraction gone wrong) counts as 0,
    // so the action still reaches its end state on its second step.
    bool initWithDuration(float duration);

    CCObject* copyWithZone(CCZone* zone) override;
    bool isDone() override;
    void startWithTarget(CCObject* target) override;
    void step(float dt) override;
    // Every reverse of an interval action is itself an interval action.
    CCActionInterval* reverse() override { return nullptr; }

    float getElapsed() const { return m_fElapsed; }
    bool isFirstTick() const { return m_bFirstTick; }

protected:
    float m_fElapsed = 0.f;
    bool m_bFirstTick = true;
};

// An action that takes no time: it applies update(1) in its first step and is
// done then. Its reverse is a copy of itself.
class CCActionInstant : public CCFiniteTimeAction {
public:
    CCObject* copyWithZone(CCZone* zone) override;
    bool isDone() override { return true; }
    void step(float dt) override { update(1.f); }
    void update(float t) override {}
    CCFiniteTimeAction* reverse() override;
};
