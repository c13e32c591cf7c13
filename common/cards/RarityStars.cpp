#include "common/cards/RarityStars.h"

#include <algorithm>

#include "common/CardAttributes.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

CCNode* createRarityStars(int count, int) {
    if (count > kHighestRarity)
        CCLOGWARN("rarity stars: a rarity of %d, drawn as the highest, %d", count, kHighestRarity);
    count = std::clamp(count, 0, kHighestRarity);
    CCNode* row = CCNode::node();
    row->setContentSizeInPixels(CCSize(48.f * count, 49));
    const std::string star = getResourcePath("stargolden.png");
    for (int i = 0; i < count; ++i) {
        CCSprite* sprite = CCSprite::spriteWithFile(star.c_str());
        if (!sprite) {
            CCLOGWARN("rarity stars: no picture stargolden.png");
            break;
        }
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPositionInPixels(CCPoint(sprite->getContentSizeInPixels().width * i, 0));
        row->addChild(sprite);
    }
    return row;
}
