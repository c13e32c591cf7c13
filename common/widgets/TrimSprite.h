#pragma once
// A sprite whose drawing, its children's included, is cut to its own box: a
// window through which text can scroll. Clips nest (ScissorClip): inside
// another clipped node it draws within both boxes.
#include "engine/sprites/CCSprite.h"

class TrimSprite : public CCSprite {
public:
    // Autoreleased; null when the image or frame cannot be had.
    static TrimSprite* spriteWithFile(const char* fileName);
    static TrimSprite* spriteWithSpriteFrame(CCSpriteFrame* frame);

    void visit() override;
};
