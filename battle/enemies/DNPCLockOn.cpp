/*
 * Builds a marker from two parts that turn against each other. createFor only sets the place; the
 * sprites are made in onEnter, so a marker that never enters a scene looks up no frames. A missing
 * frame leaves out its own part and the other is still built.
 */
#include "battle/enemies/DNPCLockOn.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/sprites/CCSprite.h"

DNPCLockOn* DNPCLockOn::createFor(CCSprite* picture) {
    DNPCLockOn* mark = new DNPCLockOn();
    mark->autorelease();
    if (picture) {
        const CCSize& size = picture->getContentSizeInPixels();
        mark->setPositionInPixels(CCPoint(size.width * 0.5f, size.height - 140.f));
    }
    return mark;
}

void DNPCLockOn::onEnter() {
    CCNode::onEnter();
    // onEnter runs again whenever the node comes back to a scene; the flag prevents a second set
    // of sprites.
    if (m_built)
        return;
    m_built = true;
    CCSpriteFrame* ringFrame = getSpriteFrameWithPlist("DLockOn_0.png", "DragonItems.plist");
    CCSpriteFrame* bracketFrame = getSpriteFrameWithPlist("DLockOn_1.png", "DragonItems.plist");
    float k = 0.f;
    if (ringFrame) {
        CCSprite* ring = CCSprite::spriteWithSpriteFrame(ringFrame);
        ring->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(4.0f, 360)));
        addChild(ring);
        // The brackets sit 3 outside the ring's half width; without a ring k stays 0 and both lie
        // at the centre.
        k = static_cast<float>(static_cast<int>(ring->getContentSize().width * 0.5f + 3));
    }
    CCNode* brackets = CCNode::node();
    brackets->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(4.0f, -360)));
    addChild(brackets);
    if (bracketFrame) {
        CCSprite* lower = CCSprite::spriteWithSpriteFrame(bracketFrame);
        lower->setPosition(CCPoint(0, -k));
        brackets->addChild(lower);
        CCSprite* upper = CCSprite::spriteWithSpriteFrame(bracketFrame);
        upper->setFlipY(true);
        upper->setPosition(CCPoint(0, k));
        brackets->addChild(upper);
    }
}
