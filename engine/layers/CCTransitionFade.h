#pragma once
// The screen fades from the outgoing scene to a solid colour over the first
// half of the duration, the scenes swap while it is covered, and the colour
// fades out over the incoming scene in the second half. The game fades
// through black.
#include "engine/layers/CCTransitionScene.h"
#include "engine/support/ccTypes.h"

class CCTransitionFade : public CCTransitionScene {
public:
    // The covering layer's tag among the transition's children.
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

    // Autoreleased; null when init fails (see CCTransitionScene::initWithDuration).
    static CCTransitionFade* transitionWithDuration(float duration, CCScene* scene, const ccColor3B& color);

    // Black.
    bool initWithDuration(float duration, CCScene* scene) override;
    virtual bool initWithDuration(float duration, CCScene* scene, const ccColor3B& color);

    void onEnter() override;
    void onExit() override;

private:
    ccColor4B m_tColor{0, 0, 0, 0};
};
