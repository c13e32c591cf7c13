// The rarity stars as the player sees them with the game's art: rows of one to
// six stars, and a rarity of 99 that a reply might bring, drawn as six. Their
// sizes and places are checked with the card pictures (tests/common/widgets).
#include <gtest/gtest.h>

#include "common/cards/RarityStars.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/nodes/CCScene.h"
#include "tests/support/ScreenTest.h"

namespace {

class RarityStarsGLTest : public ScreenTest {};

TEST_F(RarityStarsGLTest, StarRows) {
    CCScene* scene = CCScene::node();
    CCLayerColor* background = CCLayerColor::layerWithColor(ccc4(40, 30, 90, 255));
    scene->addChild(background);
    float y = 900;
    for (int count : {1, 2, 3, 4, 5, 6, 99}) {
        CCNode* stars = createRarityStars(count, 0);
        stars->setAnchorPoint(CCPoint(0, 1));
        stars->setPositionInPixels(CCPoint(40, y));
        scene->addChild(stars);
        y -= stars->getContentSizeInPixels().height + 20;
    }
    show(scene);
    EXPECT_TRUE(expectFrame("cards/rarity_stars"));
}

} // namespace
