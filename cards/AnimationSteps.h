#pragma once
// The short words the card animations (summon, evolution, combine) build
// their action lists with. Each returns an autoreleased action, or the one
// step itself for a list of one; an empty list gives null.
#include <initializer_list>
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"

namespace cardanim {

// One step after the other.
inline CCFiniteTimeAction* seq(std::initializer_list<CCFiniteTimeAction*> steps) {
    CCFiniteTimeAction* out = nullptr;
    for (CCFiniteTimeAction* step : steps)
        out = out ? CCSequence::actionOneTwo(out, step) : step;
    return out;
}

// All steps at once.
inline CCFiniteTimeAction* together(std::initializer_list<CCFiniteTimeAction*> steps) {
    CCFiniteTimeAction* out = nullptr;
    for (CCFiniteTimeAction* step : steps)
        out = out ? CCSpawn::actionOneTwo(out, step) : step;
    return out;
}
inline CCFiniteTimeAction* together(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    return together({one, two});
}

inline CCFiniteTimeAction* delay(float seconds) {
    return CCDelayTime::actionWithDuration(seconds);
}

inline CCActionInterval* forever(CCFiniteTimeAction* body) {
    return CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(body));
}

// A design-unit offset as the points move actions take.
inline CCPoint points(float x, float y) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    return CCPoint(x / scale, y / scale);
}

} // namespace cardanim
