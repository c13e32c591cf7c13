/*
 * Draws one sprite frame twice, the left copy flipped, to form a symmetric node centred on its
 * anchor.
 */
#include "common/widgets/MirrorSprite.h"

#include <GLES/gl.h>

#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"

MirrorSprite* MirrorSprite::create(CCSpriteFrame* frame) {
    MirrorSprite* mirror = new MirrorSprite();
    if (!mirror->initWithSpriteFrame(frame)) {
        delete mirror;
        return nullptr;
    }
    mirror->autorelease();
    return mirror;
}

bool MirrorSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    if (!frame || !frame->getTexture())
        return false;
    ccTexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    // The setting belongs to the texture, so it also affects other sprites that draw from the same
    // one.
    frame->getTexture()->setTexParameters(params);
    CCSprite* left = CCSprite::spriteWithSpriteFrame(frame);
    CCSprite* right = CCSprite::spriteWithSpriteFrame(frame);
    if (!left || !right)
        return false;
    setIsRelativeAnchorPoint(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    const CCSize half = left->getContentSizeInPixels();
    setContentSizeInPixels(CCSize(2 * half.width, half.height));
    const float middle = half.width;
    // Flipping mirrors only the picture, not the anchor, so the left copy is placed by its right
    // edge. For a half 100 wide it covers x 1 to 101 and the right copy 99 to 199, inside a node
    // 200 wide.
    left->setFlipX(true);
    left->setAnchorPoint(CCPoint(1, 0));
    left->setPositionInPixels(CCPoint(middle + 1, 0));
    right->setAnchorPoint(CCPoint(0, 0));
    right->setPositionInPixels(CCPoint(middle - 1, 0));
    addChild(left);
    addChild(right);
    return true;
}
