/*
 * Sprites that draw through a ScissorClip set to their own box, computed afresh on each visit so
 * that it follows the node as it moves.
 */
#include "common/widgets/TrimSprite.h"

#include "common/widgets/ScissorClip.h"
#include "engine/support/CCLog.h"

TrimSprite* TrimSprite::spriteWithFile(const char* fileName) {
    TrimSprite* sprite =
        makeAutoreleased<TrimSprite>([&](TrimSprite* s) { return fileName && s->initWithFile(fileName); });
    if (!sprite)
        CCLOGWARN("clipped sprite: cannot load %s", fileName ? fileName : "(null)");
    return sprite;
}

TrimSprite* TrimSprite::spriteWithSpriteFrame(CCSpriteFrame* frame) {
    return makeAutoreleased<TrimSprite>(
        [&](TrimSprite* s) { return frame && s->initWithSpriteFrame(frame); });
}

void TrimSprite::visit() {
    if (!getIsVisible())
        return;
    float x0, y0, x1, y1;
    ScissorClip::nodeBox(this, &x0, &y0, &x1, &y1);
    // Must stay a named local: its destructor restores the outer clip after the sprite and its
    // children have drawn.
    ScissorClip clip(x0, y0, x1, y1);
    CCSprite::visit();
}
