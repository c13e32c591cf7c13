#pragma once
// ItemMoveTo: the swap motion of a gem. The gem goes to its new cell along an
// arc rather than a straight line, so the two gems of a swap pass each other
// visibly: a gem moving right arcs up and its partner moving left arcs down; a
// gem moving up bulges right, one moving down bulges left; a diagonal swap
// bows across its line. The arc peaks at 0.6 of the step half-way.
#include "engine/actions/CCActionMove.h"

class ItemMoveTo : public CCMoveTo {
public:
    // Autoreleased; a duration of 0 becomes the smallest step.
    static ItemMoveTo* create(float duration, const CCPoint& endPoint);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;

    // Where the arc puts a node that starts at start and moves by delta, at
    // progress t (0..1).
    static CCPoint arcPoint(const CCPoint& start, const CCPoint& delta, float t);
};
