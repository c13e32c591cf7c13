/*
 * Builds the frame from two copies of one half picture, sized and placed in pixels; a failed init
 * makes create delete the layer and return null.
 */
#include "common/widgets/Borders.h"

#include "common/widgets/LeftBorder.h"

Borders* Borders::create(float width, float height) {
    Borders* frame = new Borders();
    if (!frame->initWithSize(width, height)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool Borders::initWithSize(float width, float height) {
    if (!CCLayer::init())
        return false;
    setContentSizeInPixels(CCSize(width, height));
    LeftBorder* left = LeftBorder::create();
    LeftBorder* right = LeftBorder::create();
    if (!left || !right)
        return false;
    addChild(left);
    addChild(right);
    left->setAnchorPoint(CCPoint(0, 0));
    right->setAnchorPoint(CCPoint(0, 0));
    left->setPositionInPixels(CCPoint(0, 0));
    // Anchored at its left edge, the flipped half extends leftwards: at width 300 it starts at x =
    // 300 and runs towards 0.
    right->setScaleX(-1);
    right->setPositionInPixels(CCPoint(width, 0));
    return true;
}
