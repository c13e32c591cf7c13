#include "common/cards/RarityStars.h"

#include <algorithm>

#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

CCNode* createRarityStars(int count, int) {
    count = std::max(count, 0);
    CCNode* row = CCNode::node();
    if (count < 7)
        row->setContentSizeInPixels(CCSize(48.f * count, 49));
    else
        row->setContentSizeInPixels(CCSize(288, 49.f * ((count + 5) / 6)));
    const std::string star = getResourcePath("stargolden.png");
    for (int i = 0; i < count; ++i) {
        CCSprite* sprite = CCSprite::spriteWithFile(star.c_str());
        if (!sprite) {
            CCLOGWARN("rarity stars: no picture stargolden.png");
            break;
        }
        const float w = sprite->getContentSizeInPixels().width;
        sprite->setAnchorPoint(CCPoint(0, 0));
        if (i < 6)
            sprite->setPositionInPixels(CCPoint(w * i, 0));
        else
            sprite->setPositionInPixels(CCPoint(w * (5 - i % 6), 49.f * (i / 6)));
        row->addChild(sprite);
    }
    return row;
}
