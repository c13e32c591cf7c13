#pragma once
// DFlyDot: the coloured dot ("dragon_attackDot.png") that flies between
// fighters: from an attacker to the enemy it hits, from an enemy to the team,
// from a cleared gem to its troop. Main thread only.
#include "engine/sprites/CCSprite.h"

class DFlyDot : public CCSprite {
public:
    // A new dot at `from` (battle-layer design coordinates), invisible, added
    // to parent; it waits delay (below 0: starts at once), shows at opacity
    // 190, moves to `to` in duration, removes itself, then calls
    // target->selector when given. Null (nothing added, no call) when the
    // frame or the parent is missing.
    static DFlyDot* launch(const CCPoint& from, const CCPoint& to, const ccColor3B& colour, float duration,
                           float delay, CCNode* parent, CCObject* target, SEL_CallFunc selector);
};
