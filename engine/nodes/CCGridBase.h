#pragma once
// The slot for a full-node screen effect: while a node's grid is active, the
// node's visit draws through it (beforeDraw, then the node and its children,
// then afterDraw). The game has no such effect yet; the slot stays empty.
#include "engine/support/CCObject.h"

class CCNode;

class CCGridBase : public CCObject {
public:
    bool isActive() const { return m_bActive; }
    void setActive(bool active) { m_bActive = active; }

    virtual void beforeDraw() {}
    virtual void afterDraw(CCNode* target) {}

private:
    bool m_bActive = false;
};
