#pragma once
// A symmetric panel from one half-picture: the frame on the right and its
// mirror image on the left, overlapping by 2 units so no seam shows.
#include "engine/nodes/CCNode.h"

class CCSpriteFrame;

class MirrorSprite : public CCNode {
public:
    // Autoreleased, twice the frame's width; null for a null frame. The
    // frame's texture switches to nearest filtering with clamped edges.
    static MirrorSprite* create(CCSpriteFrame* frame);
    bool initWithSpriteFrame(CCSpriteFrame* frame);
};
