#pragma once
// A frame of any size drawn from two half frames (LeftBorder): the left half
// as it is, the right half mirrored from the right edge.
#include "engine/layers/CCLayer.h"

class Borders : public CCLayer {
public:
    // width x height design units; autoreleased, or null (logged) when the
    // frame pictures are missing.
    static Borders* create(float width, float height);
    bool initWithSize(float width, float height);
};
