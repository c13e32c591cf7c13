#include "screens/CCCallFuncItem.h"

#include "engine/actions/CCAction.h"

CCCallFuncItem* CCCallFuncItem::create(CCObject* target, SEL_CallFuncItem selector,
                                       const JSONMember& member) {
    auto* action = new CCCallFuncItem();
    action->m_pCallFuncItem = selector;
    action->m_member = member;
    return ccActionAutoreleased(action, action->initWithTarget(target));
}

CCObject* CCCallFuncItem::copyWithZone(CCZone* zone) {
    CCCallFuncItem* copy = ccActionCopyInto<CCCallFuncItem, CCActionInstant>(this, zone);
    copy->CCCallFunc::initWithTarget(m_pSelectorTarget);
    copy->m_pCallFuncItem = m_pCallFuncItem;
    copy->m_member = m_member;
    return copy;
}

namespace {
// Target, selector and member passed as copies: called in place through the
// members, GCC 12's undefined-behaviour build takes a wrong `this` for targets
// with more than one base (pages with delegates).
void callItem(CCObject* target, SEL_CallFuncItem selector, JSONMember member) {
    (target->*selector)(member);
}
} // namespace

void CCCallFuncItem::execute() {
    if (m_pSelectorTarget && m_pCallFuncItem)
        callItem(m_pSelectorTarget, m_pCallFuncItem, m_member);
}
