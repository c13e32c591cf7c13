#pragma once
// DWaveEffect: the base of the banners a wave begins with (the round banner,
// the boss banner). A banner is added to the battle layer's effect layer,
// shows itself, calls onShown 0.3 s after it was shown (the sounds), fades
// out from 1.3 s and removes itself at getDuration (1.6 s). The scene-info
// manager waits getDuration plus its own lead before the enemies come in.
//
// Positions are design pixels. A banner is a child of its parent; factories
// return it autoreleased and already added. Main thread only.
#include "engine/nodes/CCNode.h"

class CCFiniteTimeAction;

class DWaveEffect : public CCNode {
public:
    // When a banner starts to fade / is gone / calls onShown, from its showing.
    static constexpr float kFadeStart = 1.3f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kShownDelay = 0.3f;

    // The banner's sounds, 0.3 s after it was shown.
    virtual void onShown() {}
    // Seconds from showing to removal.
    virtual float getDuration() { return 1.6f; }

protected:
    // After kFadeStart the fading children (fadeOutParts) fade out, and
    // kFadeSeconds later the banner removes itself; onShown after kShownDelay.
    void scheduleEnd();
    // Fades every child that has an opacity to 0 over kFadeSeconds.
    virtual void fadeOutParts();
    // The jump in place every part of a banner makes as it comes in: one
    // jump 20 units high over 0.3 s.
    static CCFiniteTimeAction* jumpInPlace();
};
