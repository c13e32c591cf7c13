// The rarity stars as the player sees them with the game's art: rows of one to
// six stars, the rows above six (seven, twelve and eighteen stars), and the
// rarities a reply might bring past three rows (99, 10,000), drawn as three.
// Their sizes and places are checked with the card pictures
// (tests/common/widgets).
#include <gtest/gtest.h>

#include <vector>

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
    // One row a count in the left column, the rows above six in the right.
    const struct {
        float x;
        std::vector<int> counts;
    } columns[] = {{40, {1, 2, 3, 4, 5, 6, 99}}, {340, {7, 12, 18, 10000}}};
    for (const auto& column : columns) {
        float y = 900;
        for (int count : column.counts) {
            CCNode* stars = createRarityStars(count, 0);
            stars->setAnchorPoint(CCPoint(0, 1));
            stars->setPositionInPixels(CCPoint(column.x, y));
            scene->addChild(stars);
            y -= stars->getContentSizeInPixels().height + 20;
        }
    }
    show(scene);
    EXPECT_TRUE(expectFrame("cards/rarity_stars"));
}

} // namespace
