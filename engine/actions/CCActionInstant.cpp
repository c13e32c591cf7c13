/*
 * Stores a member function pointer with the object to call it on, and makes the call as soon as
 * the action starts. Starting is handled once, in CCCallFunc, which then runs the virtual
 * execute(); each subclass overrides that to use its own selector type and argument. The subclass
 * initialisers set their own fields and then pass the selector target to
 * CCCallFunc::initWithTarget, which holds it for all of them.
 */
#include "engine/actions/CCActionInstant.h"

#include "engine/actions/CCActionTargets.h"

namespace {

// Calls a selector on its target, all three passed as copies. Written inside
// execute() as (m_pSelectorTarget->*selector)(m_member), GCC 12's
// undefined-behaviour build read the member through a wrong `this` whenever
// the target's class has more than one base (pages with delegates), and the
// call got garbage for its argument.
template <typename Selector, typename... Argument>
void callSelector(CCObject* target, Selector selector, Argument... argument) {
    (target->*selector)(argument...);
}

} // namespace

// ---- CCCallFunc ----

CCCallFunc* CCCallFunc::actionWithTarget(CCObject* selectorTarget, SEL_CallFunc selector) {
    CCCallFunc* action = new CCCallFunc();
    // Set directly, because initWithTarget takes only the selector target.
    action->m_pCallFunc = selector;
    return ccActionAutoreleased(action, action->initWithTarget(selectorTarget));
}

bool CCCallFunc::initWithTarget(CCObject* selectorTarget) {
    m_pSelectorTarget = selectorTarget;
    return true;
}

CCObject* CCCallFunc::copyWithZone(CCZone* zone) {
    CCCallFunc* copy = ccActionCopyInto<CCCallFunc, CCActionInstant>(this, zone);
    // Qualified to bypass virtual dispatch: a subclass copy also passes through here, and an
    // override must not run before the subclass has filled in its own fields.
    copy->CCCallFunc::initWithTarget(m_pSelectorTarget);
    copy->m_pCallFunc = m_pCallFunc;
    return copy;
}

void CCCallFunc::startWithTarget(CCObject* target) {
    // The base call comes first, since CCCallFuncN::execute() needs the target that it records.
    CCActionInstant::startWithTarget(target);
    execute();
}

void CCCallFunc::execute() {
    if (m_pCallFunc)
        callSelector(m_pSelectorTarget, m_pCallFunc);
}

// ---- CCCallFuncN ----

CCCallFuncN* CCCallFuncN::actionWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector) {
    CCCallFuncN* action = new CCCallFuncN();
    return ccActionAutoreleased(action, action->initWithTarget(selectorTarget, selector));
}

bool CCCallFuncN::initWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector) {
    m_pCallFuncN = selector;
    return CCCallFunc::initWithTarget(selectorTarget);
}

CCObject* CCCallFuncN::copyWithZone(CCZone* zone) {
    CCCallFuncN* copy = ccActionCopyInto<CCCallFuncN, CCCallFunc>(this, zone);
    copy->initWithTarget(m_pSelectorTarget, m_pCallFuncN);
    return copy;
}

void CCCallFuncN::execute() {
    if (m_pCallFuncN)
        callSelector(m_pSelectorTarget, m_pCallFuncN, targetNode());
}

// ---- CCCallFuncO ----

CCCallFuncO::~CCCallFuncO() {
    CC_SAFE_RELEASE(m_pObject);
}

CCCallFuncO* CCCallFuncO::actionWithTarget(CCObject* selectorTarget, SEL_CallFuncO selector,
                                           CCObject* object) {
    CCCallFuncO* action = new CCCallFuncO();
    return ccActionAutoreleased(action, action->initWithTarget(selectorTarget, selector, object));
}

bool CCCallFuncO::initWithTarget(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object) {
    m_pCallFuncO = selector;
    // Retained before the old one is released, so passing the object already held cannot destroy
    // it in between.
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(m_pObject);
    m_pObject = object;
    return CCCallFunc::initWithTarget(selectorTarget);
}

CCObject* CCCallFuncO::copyWithZone(CCZone* zone) {
    CCCallFuncO* copy = ccActionCopyInto<CCCallFuncO, CCCallFunc>(this, zone);
    // Going through the initialiser gives the copy its own reference to the same object; the
    // object itself is not duplicated.
    copy->initWithTarget(m_pSelectorTarget, m_pCallFuncO, m_pObject);
    return copy;
}

void CCCallFuncO::execute() {
    if (m_pCallFuncO)
        callSelector(m_pSelectorTarget, m_pCallFuncO, m_pObject);
}

// ---- CCCallFunc0 ----

CCCallFunc0* CCCallFunc0::actionWithTarget(CCObject* selectorTarget, SEL_CallFunc0 selector, void* data) {
    CCCallFunc0* action = new CCCallFunc0();
    return ccActionAutoreleased(action, action->initWithTarget(selectorTarget, selector, data));
}

bool CCCallFunc0::initWithTarget(CCObject* selectorTarget, SEL_CallFunc0 selector, void* data) {
    m_pCallFunc0 = selector;
    m_pData = data;
    return CCCallFunc::initWithTarget(selectorTarget);
}

CCObject* CCCallFunc0::copyWithZone(CCZone* zone) {
    CCCallFunc0* copy = ccActionCopyInto<CCCallFunc0, CCCallFunc>(this, zone);
    // Copies share the pointer, so the data must stay valid until the last of them has made its
    // call.
    copy->initWithTarget(m_pSelectorTarget, m_pCallFunc0, m_pData);
    return copy;
}

void CCCallFunc0::execute() {
    if (m_pCallFunc0)
        callSelector(m_pSelectorTarget, m_pCallFunc0, m_pData);
}
