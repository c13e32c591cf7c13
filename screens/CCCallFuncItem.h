#pragma once
// CCCallFuncItem: an instant action that calls a member function with one
// member of a JSON document (its name and value), the click call-back of rows
// built from a JSON tree (the help pages). The target is not retained; the
// member's value is a shared handle, so the tree stays alive with the action.
// Main thread only.
#include "engine/actions/CCActionInstant.h"
#include "net/json/JSONNode.h"

typedef void (CCObject::*SEL_CallFuncItem)(const JSONMember&);
#define callfuncitem_selector(_SELECTOR) (SEL_CallFuncItem)(&_SELECTOR)

class CCCallFuncItem : public CCCallFunc {
public:
    CCCallFuncItem() = default;
    // Autoreleased; null when the init fails.
    static CCCallFuncItem* create(CCObject* target, SEL_CallFuncItem selector, const JSONMember& member);

    CCObject* copyWithZone(CCZone* zone) override;
    // target->selector(member) when a target is set.
    void execute() override;
    const JSONMember& getMember() const { return m_member; }

private:
    SEL_CallFuncItem m_pCallFuncItem = nullptr;
    JSONMember m_member;
};
