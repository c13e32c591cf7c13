#pragma once
// The first scene the application runs: the launch picture, which at once
// hands over to the start screen.
#include "engine/layers/CCLayer.h"

class CCScene;

class AppLauchLayer : public CCLayer {
public:
    static CCScene* scene();
    static AppLauchLayer* create();
    bool init() override;
    void onEnter() override;

private:
    AppLauchLayer() = default;
};
