#pragma once
// DNPCLockOn: the lock-on marker over an enemy: a ring turning clockwise and
// two brackets turning the other way, once every 4 s. Built when it enters the
// scene. Main thread only.
#include "engine/nodes/CCNode.h"

class CCSprite;

class DNPCLockOn : public CCNode {
public:
    // A marker at (picture width / 2, picture height - 140).
    static DNPCLockOn* createFor(CCSprite* picture);
    void onEnter() override;

private:
    bool m_built = false;
};
