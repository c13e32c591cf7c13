#pragma once
// TMSprite: a sprite that can switch its picture after it was made, to an image
// file, a sprite frame or a frame of the sprite-frame cache by name. The base of
// every touchable sprite of the menus.
//
// A picture that cannot be had (missing file, null frame, unknown name) is
// logged and leaves the sprite showing what it showed before. Main thread only.
#include "engine/sprites/CCSprite.h"

class CCSpriteFrame;

class TMSprite : public CCSprite {
public:
    // An empty sprite (no picture), autoreleased.
    static TMSprite* create();

    bool init() override;
    // Decodes the file at that full path into a texture of its own (not cached),
    // turns the colour white and shows the whole picture.
    virtual void setImageFile(const char* path);
    // Shows the frame's texture, rectangle, rotation and untrimmed size.
    virtual void setSpriteFrame(CCSpriteFrame* frame);
    // setSpriteFrame with the cached frame of that name.
    virtual void setSpriteFrameName(const char* name);
};
