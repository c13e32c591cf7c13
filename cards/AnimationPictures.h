#pragma once
// The pictures the card animations (summon, evolution, combine) draw, and how
// they put themselves on screen. Sprites come back autoreleased, or null: a
// missing file is logged under the animation's name, a missing sheet frame is
// the caller's to skip.
#include <GLES/gl.h>

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace cardanim {

// The sprite sheet all three animations share.
inline constexpr const char* kAnimationSheet = "CardUpgrade.plist";

inline CCSprite* sheetSprite(const char* frameName) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist(frameName, kAnimationSheet);
    return frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
}

inline CCSprite* fileSprite(const char* name, const char* animation) {
    CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(name).c_str());
    if (!sprite)
        CCLOGERROR("%s: no picture %s", animation, name);
    return sprite;
}

// Fades out every part of a card picture (frame, art, stars) together; the
// sprites blend premultiplied so overlapping parts don't flash as they fade.
inline void fadeOutParts(CCObject* object, float seconds) {
    auto* picture = dynamic_cast<CCNode*>(object);
    CCArray* children = picture ? picture->getChildren() : nullptr;
    if (!children)
        return;
    for (CCObject* child : *children) {
        if (auto* sprite = dynamic_cast<CCSprite*>(child))
            sprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
        if (auto* node = dynamic_cast<CCNode*>(child))
            node->runAction(CCFadeOut::actionWithDuration(seconds));
    }
}

// Lays a full-screen animation over the running scene; false (logged) when
// there is none to show it on.
inline bool showOverRunningScene(CCNode* animation, const char* name) {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (!scene) {
        CCLOGERROR("%s: no running scene to show it on", name);
        return false;
    }
    animation->setAnchorPoint(CCPoint(0, 0));
    animation->setPosition(CCPoint(0, 0));
    scene->addChild(animation);
    return true;
}

} // namespace cardanim
