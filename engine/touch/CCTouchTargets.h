#pragma once
// A touch delegate that tells apart the pictures it takes taps for itself (a
// box's buttons, a panel's buttons, a result view's state buttons) instead of
// leaving them to a menu. It names them and the one a tap would activate, and
// uses that answer for its own taps, so a test can check that each answers
// where it is drawn. Main thread only.
#include <vector>

class CCNode;
class CCTouch;

class CCTouchTargets {
public:
    virtual ~CCTouchTargets() = default;
    // The pictures a tap activates now (shown, enabled); not retained.
    virtual std::vector<CCNode*> touchTargets() = 0;
    // The one a tap ending at this touch activates; null when none.
    virtual CCNode* touchTargetFor(CCTouch* touch) = 0;
};
