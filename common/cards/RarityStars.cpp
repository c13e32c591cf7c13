/*
 * Builds a plain node sized from the star count and the fixed cell size, then fills it row by row,
 * stepping sideways by the loaded picture's own width.
 */
#include "common/cards/RarityStars.h"

#include <algorithm>

#include "common/CardAttributes.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {
constexpr int kStarsARow = 6;
constexpr float kStarWidth = 48, kRowHeight = 49;
} // namespace

CCNode* createRarityStars(int count, int) {
    if (count > kMostRarity)
        CCLOGWARN("rarity stars: a rarity of %d, drawn as the most, %d", count, kMostRarity);
    count = std::clamp(count, 0, kMostRarity);
    CCNode* stars = CCNode::node();
    // Division rounded up: 6 stars give 11 / 6 = 1 row, 7 give 12 / 6 = 2.
    const int rows = (count + kStarsARow - 1) / kStarsARow;
    stars->setContentSizeInPixels(count <= kStarsARow ? CCSize(kStarWidth * count, kRowHeight)
                                                      : CCSize(kStarWidth * kStarsARow, kRowHeight * rows));
    const std::string star = getResourcePath("stargolden.png");
    for (int i = 0; i < count; ++i) {
        CCSprite* sprite = CCSprite::spriteWithFile(star.c_str());
        if (!sprite) {
            CCLOGWARN("rarity stars: no picture stargolden.png");
            break;
        }
        const float width = sprite->getContentSizeInPixels().width;
        // The rows above the first run back from its right end.
        const int row = i / kStarsARow;
        // Star 6, the seventh, gets place 5 - 0 = 5, right above star 5; star 11 gets place 0.
        const int place = row == 0 ? i : kStarsARow - 1 - i % kStarsARow;
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPositionInPixels(CCPoint(width * place, kRowHeight * row));
        stars->addChild(sprite);
    }
    return stars;
}
