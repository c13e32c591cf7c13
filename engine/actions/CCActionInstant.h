#pragma once
// Call-back actions: instant actions that call a member function of a
// selector target when they start. Running one on a node calls it at once,
// inside CCNode::runAction; inside a CCSequence it calls when the sequence
// reaches it. Each start (a new run, a repeat) calls again. execute() may also
// be called directly: overlays keep a CCCallFunc0 as a plain call-back object.
//
// Ownership: the selector target is not retained (the caller keeps it alive
// until the call has happened). CCCallFuncO retains its object and releases it
// when destroyed; CCCallFunc0's data pointer is neither retained nor freed.
// Only the selector is tested before a call: a null selector does nothing, a
// selector with a null target is the caller's error.
#include "engine/actions/CCAction.h"

// Calls a function without arguments.
class CCCallFunc : public CCActionInstant {
public:
    static CCCallFunc* actionWithTarget(CCObject* selectorTarget, SEL_CallFunc selector);

    CCObject* copyWithZone(CCZone* zone) override;
    // Sets the targets, then execute().
    void startWithTarget(CCObject* target) override;
    // Stores the selector target; true.
    virtual bool initWithTarget(CCObject* selectorTarget);
    virtual void execute();

    CCObject* getTargetCallback() const { return m_pSelectorTarget; }

protected:
    CCObject* m_pSelectorTarget = nullptr;
    SEL_CallFunc m_pCallFunc = nullptr;
};

// Calls a function with the node the action runs on (null when it was never
// started, or its target is not a node).
class CCCallFuncN : public CCCallFunc {
public:
    static CCCallFuncN* actionWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector);

    CCObject* copyWithZone(CCZone* zone) override;
    void execute() override;
    using CCCallFunc::initWithTarget;
    virtual bool initWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector);

protected:
    SEL_CallFuncN m_pCallFuncN = nullptr;
};

// Calls a function with an object that the action keeps alive.
class CCCallFuncO : public CCCallFunc {
public:
    ~CCCallFuncO() override;

    static CCCallFuncO* actionWithTarget(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object);

    CCObject* copyWithZone(CCZone* zone) override;
    void execute() override;
    using CCCallFunc::initWithTarget;
    // Retains object (null allowed), releasing any earlier one.
    virtual bool initWithTarget(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object);

    CCObject* getObject() const { return m_pObject; }

protected:
    SEL_CallFuncO m_pCallFuncO = nullptr;
    CCObject* m_pObject = nullptr;
};

// Calls a function with an untyped data pointer.
class CCCallFunc0 : public CCCallFunc {
public:
    static CCCallFunc0* actionWithTarget(CCObject* selectorTarget, SEL_CallFunc0 selector, void* data);

    CCObject* copyWithZone(CCZone* zone) override;
    void execute() override;
    using CCCallFunc::initWithTarget;
    virtual bool initWithTarget(CCObject* selectorTarget, SEL_CallFunc0 selector, void* data);

protected:
    SEL_CallFunc0 m_pCallFunc0 = nullptr;
    void* m_pData = nullptr;
};
