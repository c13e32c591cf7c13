#pragma once
// Half of a frame's edge: "public_frame2.png" at the bottom with
// "public_frame1.png" on top of it. Borders mirrors two of them into a frame.
#include "engine/layers/CCLayer.h"

class LeftBorder : public CCLayer {
public:
    // Autoreleased; null (logged) when a picture is missing.
    static LeftBorder* create();
    bool init() override;
};
