/*
 * Stacks two pictures into one layer, the second starting where the first ends. Both are loaded
 * and checked before either is added, so a failed init leaves no half-built border.
 */
#include "common/widgets/LeftBorder.h"

#include <cmath>

#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

LeftBorder* LeftBorder::create() {
    LeftBorder* border = new LeftBorder();
    if (!border->init()) {
        delete border;
        return nullptr;
    }
    border->autorelease();
    return border;
}

bool LeftBorder::init() {
    if (!CCLayer::init())
        return false;
    CCSprite* bottom = CCSprite::spriteWithFile(getResourcePath("public_frame2.png").c_str());
    CCSprite* top = CCSprite::spriteWithFile(getResourcePath("public_frame1.png").c_str());
    if (!bottom || !top) {
        CCLOGWARN("frame edge: public_frame1.png or public_frame2.png missing; no frame");
        return false;
    }
    const CCSize bottomSize = bottom->getContentSizeInPixels();
    const CCSize topSize = top->getContentSizeInPixels();
    // The layer takes its width from the bottom picture and is floored to whole units, while the
    // top picture is placed at the unrounded height: heights of 100.5 and 50.2 give a layer 150
    // high with the top picture at 100.5.
    setContentSizeInPixels(
        CCSize(std::floor(bottomSize.width), std::floor(bottomSize.height + topSize.height)));
    bottom->setAnchorPoint(CCPoint(0, 0));
    bottom->setPositionInPixels(CCPoint(0, 0));
    top->setAnchorPoint(CCPoint(0, 0));
    top->setPositionInPixels(CCPoint(0, bottomSize.height));
    addChild(bottom);
    addChild(top);
    return true;
}
