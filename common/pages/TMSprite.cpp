/*
 * Swaps a sprite's picture by setting the texture first and then the rectangle of it to show. The
 * name path finds a cached frame and hands it to the frame path, while the file path builds a new
 * texture. Each path checks its input before it touches the sprite, so a failed call returns
 * early.
 */
#include "common/pages/TMSprite.h"

#include <memory>

#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTexture2D.h"

TMSprite* TMSprite::create() {
    return makeAutoreleased<TMSprite>([](TMSprite* sprite) { return sprite->init(); });
}

bool TMSprite::init() {
    return CCSprite::init();
}

void TMSprite::setImageFile(const char* path) {
    if (!path || !*path) {
        CCLOGERROR("TMSprite: no image file given");
        return;
    }
    CCImage image;
    if (!image.initWithImageFile(path)) {
        CCLOGERROR("TMSprite: cannot load the picture %s", path);
        return;
    }
    // This function owns the reference from new and must drop it on the failure path as well as
    // after the sprite has taken its own.
    auto* texture = new CCTexture2D();
    if (!texture->initWithImage(&image)) {
        CCLOGERROR("TMSprite: cannot make a texture of %s", path);
        texture->release();
        return;
    }
    setColor(ccc3(255, 255, 255));
    setTexture(texture); // retains it
    texture->release();
    // The texture is still alive after the release because the sprite holds it.
    CCSize size = texture->getContentSizeInPixels();
    setTextureRectInPixels(CCRect(0, 0, size.width, size.height), false, size);
}

void TMSprite::setSpriteFrame(CCSpriteFrame* frame) {
    if (!frame) {
        CCLOGERROR("TMSprite: no sprite frame given");
        return;
    }
    setTexture(frame->getTexture());
    setTextureRectInPixels(frame->getRectInPixels(), frame->isRotated(), frame->getOriginalSizeInPixels());
}

void TMSprite::setSpriteFrameName(const char* name) {
    CCSpriteFrame* frame =
        name ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) : nullptr;
    if (!frame) {
        CCLOGERROR("TMSprite: no sprite frame named %s", name ? name : "(null)");
        return;
    }
    // Goes through the virtual setSpriteFrame, so a subclass that overrides it also sees pictures
    // set by name.
    setSpriteFrame(frame);
}
