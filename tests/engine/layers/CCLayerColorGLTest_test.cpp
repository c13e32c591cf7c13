// Coloured layers drawn into the headless context.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "engine/layers/CCLayerColor.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

class LayerColorGLTest : public HeadlessDirectorTest {
protected:
    // The blend function in force when the layer draws.
    struct BlendProbe : public CCLayerColor {
        void draw() override {
            CCLayerColor::draw();
            glGetIntegerv(GL_BLEND_SRC, &srcAfter);
        }
        GLint srcAfter = 0;
    };
};

TEST_F(LayerColorGLTest, OpacityBlendsByTheColoursOwnAlphaAndDefaultBlendIsRestored) {
    ASSERT_TRUE(start(40, 20, 1.f, 0x000000FF));
    CCScene* scene = CCScene::node();
    CCLayerColor* opaque = CCLayerColor::layerWithColorWidthHeight(ccc4(200, 40, 0, 255), 20, 20);
    CCLayerColor* glass = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 255, 150), 20, 20);
    auto* probe = new BlendProbe();
    probe->initWithColor(ccc4(0, 255, 0, 255), 10, 10);
    probe->autorelease();
    glass->setPosition(CCPoint(10, 0));
    probe->setPosition(CCPoint(30, 0));
    scene->addChild(opaque);
    scene->addChild(glass);
    scene->addChild(probe);

    CCFramePixels frame = drawFrame(scene);
    // Left of the glass: the opaque colour as is.
    EXPECT_EQ(frame.pixelAt(5, 10), 0xC82800FFu);
    // Under the glass: 150/255 of blue over the red layer.
    uint32_t mixed = frame.pixelAt(15, 10);
    EXPECT_NEAR(int(mixed >> 24), 200 * 105 / 255, 1);
    EXPECT_NEAR(int(mixed >> 8 & 0xFF), 150, 1);
    // Over the black background.
    EXPECT_NEAR(int(frame.pixelAt(25, 10) >> 8 & 0xFF), 150, 1);
    EXPECT_EQ(probe->srcAfter, GL_ONE);
}

TEST_F(LayerColorGLTest, TheSquareIsSizedInPixelsAtTheContentScale) {
    ASSERT_TRUE(start(60, 40, 2.f));
    CCLayerColor* layer = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255));
    layer->setContentSize(CCSize(100, 50));
    const float* v = layer->getSquareVertices();
    const float expected[8] = {0, 0, 200, 0, 0, 100, 200, 100};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(v[i], expected[i]) << "coordinate " << i;
    layer->setContentSizeInPixels(CCSize(30, 20));
    EXPECT_FLOAT_EQ(v[6], 30.f);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 15.f);
    // Colour and opacity go into every corner.
    layer->setColor(ccc3(1, 2, 3));
    layer->setOpacity(9);
    EXPECT_EQ(layer->getSquareColors()[12], 1);
    EXPECT_EQ(layer->getSquareColors()[15], 9);
}

} // namespace
