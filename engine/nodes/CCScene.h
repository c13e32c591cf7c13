#pragma once
// The root of a drawn tree, the unit the director runs, pushes and replaces.
// A scene covers the window: its content size is the window size and its
// anchor does not move it.
#include "engine/nodes/CCNode.h"

class CCScene : public CCNode {
public:
    CCScene();

    // A new scene the size of the window, autoreleased.
    static CCScene* node();
    bool init() override;

    // Scene transitions answer true: the director then leaves the outgoing
    // scene's exit and the incoming scene's enter to the transition.
    virtual bool isTransition() const { return false; }
    // The scene left on screen when any transition running now has ended:
    // this one, or a transition's incoming scene. What opens over the game
    // during a scene change goes there, or it leaves with the transition.
    virtual CCScene* getSceneAfterTransition() { return this; }
};
