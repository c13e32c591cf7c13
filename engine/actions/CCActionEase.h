#pragma once
// Ease actions: wrap one interval action and reshape its time. An ease runs for
// its inner action's duration on its own elapsed time and hands the inner
// action f(t) instead of t. The curves are Penner's easing equations in single
// precision; some give values outside 0..1 (back eases overshoot, exponential
// in ends at 0.999), which moves and scales extrapolate.
//
// Ownership: an ease retains its inner action and releases it when destroyed;
// a copy wraps a copy of the inner action. Factories return autoreleased eases,
// or null for a null inner action (logged). A reverse wraps the inner action's
// reverse and is null when the inner action has none.
#include "engine/actions/CCAction.h"

// f(t) = t. The base of every ease: starting an ease starts the inner action
// on the same target, stopping it stops the inner action.
class CCActionEase : public CCActionInterval {
public:
    ~CCActionEase() override;

    static CCActionEase* actionWithAction(CCActionInterval* action);
    // Takes the inner action's duration (0 becomes 2^-23 s) and retains it.
    bool initWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;

    CCActionInterval* getInnerAction() const { return m_pOther; }

protected:
    CCActionInterval* m_pOther = nullptr;
};

// An ease with a rate; f(t) = t here. Its reverse has rate 1 / rate.
class CCEaseRateAction : public CCActionEase {
public:
    static CCEaseRateAction* actionWithAction(CCActionInterval* action, float rate);
    bool initWithAction(CCActionInterval* action, float rate);

    CCObject* copyWithZone(CCZone* zone) override;
    CCActionInterval* reverse() override;

    float getRate() const { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }

protected:
    float m_fRate = 0.f;
};

// f(t) = t ^ rate: starts slow. Reverse: ease in, rate 1 / rate.
class CCEaseIn : public CCEaseRateAction {
public:
    static CCEaseIn* actionWithAction(CCActionInterval* action, float rate);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// f(t) = t ^ (1 / rate): ends slow. Reverse: ease out, rate 1 / rate.
class CCEaseOut : public CCEaseRateAction {
public:
    static CCEaseOut* actionWithAction(CCActionInterval* action, float rate);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// f(t) = 2 ^ (10 (t - 1)) - 0.001, and exactly 0 at t = 0: an eased move ends
// a thousandth of its offset short. Reverse: exponential out.
class CCEaseExponentialIn : public CCActionEase {
public:
    static CCEaseExponentialIn* actionWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// f(t) = 1 - 2 ^ (-10 t), and exactly 1 at t = 1. Reverse: exponential in.
class CCEaseExponentialOut : public CCActionEase {
public:
    static CCEaseExponentialOut* actionWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// Holds the bounce curve of its two subclasses; never made on its own.
class CCEaseBounce : public CCActionEase {
public:
    // Four parabolic arcs reaching 1 at t = 1/2.75, 2/2.75, 2.5/2.75 and 1,
    // dipping to 0.75, 0.9375 and 0.984375 between them; bounce(0) = 0.
    static float bounceTime(float t);
};

// f(t) = 1 - bounce(1 - t). Reverse: bounce out.
class CCEaseBounceIn : public CCEaseBounce {
public:
    static CCEaseBounceIn* actionWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// f(t) = bounce(t). Reverse: bounce in.
class CCEaseBounceOut : public CCEaseBounce {
public:
    static CCEaseBounceOut* actionWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// f(t) = t^2 (2.70158 t - 1.70158): pulls back (to about -0.1) before going.
// Reverse: back out.
class CCEaseBackIn : public CCActionEase {
public:
    static CCEaseBackIn* actionWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// With u = t - 1: f(t) = u^2 (2.70158 u + 1.70158) + 1: overshoots 1 before
// settling. Reverse: back in.
class CCEaseBackOut : public CCActionEase {
public:
    static CCEaseBackOut* actionWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};
