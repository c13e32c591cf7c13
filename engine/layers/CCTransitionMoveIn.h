#pragma once
// The incoming scene slides in over the outgoing one from a side of the window
// to the origin, easing out (rate 2) over the duration.
#include "engine/layers/CCTransitionScene.h"

// Slides in from the left.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    // Autoreleased; null when init fails (see CCTransitionScene::initWithDuration).
    static CCTransitionMoveInL* transitionWithDuration(float duration, CCScene* scene);

    void onEnter() override;
    // Where the incoming scene starts.
    virtual void initScenes();
    // The plain motion to the origin over the duration.
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// Slides in from the right (the game's push of one screen).
class CCTransitionMoveInR : public CCTransitionMoveInL {
public:
    static CCTransitionMoveInR* transitionWithDuration(float duration, CCScene* scene);
    void initScenes() override;
};
