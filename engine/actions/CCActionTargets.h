#pragma once
// How the node-changing actions reach their target. Targets are plain
// CCObjects (the game also runs delay-and-call-back flows on non-nodes), so an
// action finds the interface it changes with dynamic_cast and does nothing when
// the target lacks it or is null.
#include <cmath>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"

// The target as a node, or null.
inline CCNode* ccActionNode(CCObject* target) {
    return dynamic_cast<CCNode*>(target);
}

// The target's colour and opacity, or null.
inline CCRGBAProtocol* ccActionColorTarget(CCObject* target) {
    return dynamic_cast<CCRGBAProtocol*>(target);
}

// Whether an update may apply progress t. Eases and repeats may pass values
// outside 0..1 on purpose, but never NaN or infinity unless a caller gave
// a broken rate; skipping those keeps NaN out of positions, angles and colours.
inline bool ccActionProgressUsable(float t) {
    return std::isfinite(t);
}
