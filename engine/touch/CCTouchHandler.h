#pragma once
// One registration with the touch dispatcher: a delegate and its priority
// (lower is served first). The handler retains the delegate for as long as it
// exists, so a registered layer stays alive until it is unregistered.
#include "engine/support/CCObject.h"

class CCSet;
class CCTouchDelegate;

class CCTouchHandler : public CCObject {
public:
    ~CCTouchHandler() override;

    // Stores and retains the delegate. False (nothing kept) for a null
    // delegate or one that is not a CCObject, which could not be kept alive.
    virtual bool initWithDelegate(CCTouchDelegate* delegate, int priority);

    CCTouchDelegate* getDelegate() const { return m_pDelegate; }
    int getPriority() const { return m_nPriority; }
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnabledSelectors(int value) { m_nEnabledSelectors = value; }

protected:
    CCTouchDelegate* m_pDelegate = nullptr;
    int m_nPriority = 0;
    int m_nEnabledSelectors = 0;
};

// A delegate that takes whole touch sets.
class CCStandardTouchHandler : public CCTouchHandler {
public:
    // Autoreleased; null when the delegate cannot be registered.
    static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
};

// A delegate that is offered single touches, claims the ones it wants and may
// swallow them so that nobody after it sees them.
class CCTargetedTouchHandler : public CCTouchHandler {
public:
    // Autoreleased; null when the delegate cannot be registered.
    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority,
                                                       bool swallows);
    CCTargetedTouchHandler();
    ~CCTargetedTouchHandler() override;

    virtual bool initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows);

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallows) { m_bSwallowsTouches = swallows; }
    // Touches this delegate claimed and has not yet seen end or cancel (retained).
    CCSet* getClaimedTouches() const { return m_pClaimedTouches; }

private:
    using CCTouchHandler::initWithDelegate;
    bool m_bSwallowsTouches = false;
    CCSet* m_pClaimedTouches;
};
