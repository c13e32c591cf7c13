// Clipped, waving and jigsaw sprites.
#include <GLES/gl.h>

#include <vector>

#include "common/widgets/CCSprite_Wave.h"
#include "common/widgets/HLSpriteJigsaw.h"
#include "common/widgets/ScissorClip.h"
#include "common/widgets/TrimSprite.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/support/CCArray.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/widgets/WidgetTestKit.h"

namespace {

using widgettest::WidgetGLTest;

// Writes down, when drawn, whether clipping is on and the box in force.
class ScissorProbe : public CCNode {
public:
    // The probe is autoreleased and stays alive through the parent it is added to, so the pointer
    // a test keeps is good as long as that parent is.
    static ScissorProbe* make() {
        auto* probe = new ScissorProbe();
        probe->autorelease();
        return probe;
    }
    void draw() override {
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        // One entry for each drawing, so the size of the list also tells how often the probe was
        // drawn.
        seen.push_back({glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, box[0], box[1], box[2], box[3]});
    }
    // The box is in pixels from the lower left corner, as GL reports it.
    struct Seen {
        bool on;
        int x, y, w, h;
    };
    std::vector<Seen> seen;
};

// A sprite of a test picture.
CCSprite* pictureOf(const char* name) {
    return CCSprite::spriteWithFile(getResourcePath(name).c_str());
}

class SpriteWidgetsGLTest : public WidgetGLTest {};

TEST_F(SpriteWidgetsGLTest, ClippedSpriteBoxFollowsPositionAndContentScale) {
    ASSERT_TRUE(start(320, 480, 2.f));
    TrimSprite* window = TrimSprite::spriteWithFile(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_NE(window, nullptr);
    window->setTextureRect(CCRect(0, 0, 200, 40)); // 200 x 40 points
    window->setAnchorPoint(CCPoint(0, 0));
    window->setPosition(CCPoint(100, 300));
    ScissorProbe* probe = ScissorProbe::make();
    window->addChild(probe);
    CCScene* scene = CCScene::node();
    scene->addChild(window);
    drawFrame(scene);
    // Stops the test when the probe was not drawn, since back() on an empty vector is undefined.
    ASSERT_FALSE(probe->seen.empty());
    const ScissorProbe::Seen& s = probe->seen.back();
    EXPECT_TRUE(s.on);
    // The scissor box is in pixels while the sprite is placed in points, so at scale 2 all four
    // numbers double: (100, 300) and 200 x 40 become (200, 600) and 400 x 80.
    EXPECT_EQ(std::vector<int>({s.x, s.y, s.w, s.h}), std::vector<int>({200, 600, 400, 80}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "off once the outermost clip ends";
}

TEST_F(SpriteWidgetsGLTest, NestedClipDrawsInBothBoxesAndGivesTheOuterBoxBack) {
    ASSERT_TRUE(start(320, 480));
    TrimSprite* outer = TrimSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    TrimSprite* inner = TrimSprite::spriteWithFile(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_TRUE(outer && inner);
    outer->setTextureRect(CCRect(0, 0, 100, 100));
    outer->setAnchorPoint(CCPoint(0, 0));
    outer->setPosition(CCPoint(10, 10));
    inner->setAnchorPoint(CCPoint(0, 0));
    inner->setPosition(CCPoint(50, 50)); // 250 x 24: sticks out of the outer box
    ScissorProbe* insideInner = ScissorProbe::make();
    ScissorProbe* afterInner = ScissorProbe::make();
    inner->addChild(insideInner);
    outer->addChild(inner, 1);
    // The higher z-order draws this probe after the inner sprite has ended its clip. Had the inner
    // one simply switched clipping off, the probe would find it off here.
    outer->addChild(afterInner, 2);
    CCScene* scene = CCScene::node();
    scene->addChild(outer);
    drawFrame(scene);
    ASSERT_EQ(insideInner->seen.size(), 1u);
    ASSERT_EQ(afterInner->seen.size(), 1u);
    const auto& a = insideInner->seen[0];
    // The inner sprite starts at 10 + 50 = 60 both ways. The outer box ends at 110, so 50 of its
    // 250 are left in width, while all of its 24 in height fit.
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.w, a.h}), std::vector<int>({60, 60, 50, 24}));
    const auto& b = afterInner->seen[0];
    EXPECT_TRUE(b.on) << "the rest of the outer sprite stays clipped";
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.w, b.h}), std::vector<int>({10, 10, 100, 100}));
    // Every clip begun has been ended, so the next frame starts with none in force.
    EXPECT_EQ(ScissorClip::depth(), 0);
}

// A line of text scrolled partly out of its window.
void drawClippedText(WidgetGLTest* test, CCScene* scene) {
    TrimSprite* window = TrimSprite::spriteWithFile(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_NE(window, nullptr);
    // The sprite is placed by its centre, so it covers x 5 to 255 and y 28 to 52 of the 260 x 80
    // view and leaves a rim where text outside the window would show.
    window->setPosition(CCPoint(130, 40)); // 250 x 24 points at either scale
    CCLabelTTF* text =
        CCLabelTTF::labelWithString("Clipped text runs past the window on both sides", "Helvetica", 18, 0);
    text->setAnchorPoint(CCPoint(0, 0.5f));
    // The text starts 30 left of the window's edge and runs on past the right one, so both ends
    // are cut. The 12 is half the window's height.
    text->setPosition(CCPoint(-30, 12));
    window->addChild(text);
    scene->addChild(window);
}

TEST_F(SpriteWidgetsGLTest, ClippedTextGoldenAtScale1) {
    ASSERT_TRUE(start(260, 80, 1.f, 0x303030FF));
    CCScene* scene = CCScene::node();
    drawClippedText(this, scene);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "widgets/trim_scale1"));
}

TEST_F(SpriteWidgetsGLTest, ClippedTextGoldenAtScale2) {
    // The same scene in points as at scale 1, now with twice the pixels each way: a clip box left
    // in points would cut the text in the wrong place.
    ASSERT_TRUE(start(260, 80, 2.f, 0x303030FF));
    CCScene* scene = CCScene::node();
    drawClippedText(this, scene);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "widgets/trim_scale2"));
}

// Cuts pieces 20 high from one picture, in the order of the widths. The tests find them again by
// tags counted from 0 in that order.
CCArray* spritesOfWidths(const std::vector<float>& widths) {
    CCArray* sprites = CCArray::array();
    for (float w : widths) {
        CCSprite* s = pictureOf("bg_Main.png");
        s->setTextureRect(CCRect(0, 0, w, 20));
        sprites->addObject(s);
    }
    return sprites;
}

TEST_F(SpriteWidgetsGLTest, WaveLaysOutItsRowOnce) {
    ASSERT_TRUE(startView());
    CCSprite_Wave* wave = CCSprite_Wave::create(spritesOfWidths({20, 30, 40}));
    ASSERT_NE(wave, nullptr);
    CCNode* row = wave->getInnerNode();
    // Default spacing 0: centres at 10, 35, 70; total 90; row at (10 - 90) / 2.
    const float centres[] = {10, 35, 70};
    for (int i = 0; i < 3; ++i) {
        CCNode* sprite = row->getChildByTag(i);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getPositionInPixels().x, centres[i]) << i;
        // The z-order falls by one from sprite to sprite, so each one is drawn over the next on
        // its right.
        EXPECT_EQ(sprite->getZOrder(), 2147483646 - i);
    }
    EXPECT_FLOAT_EQ(row->getPositionInPixels().x, -40);
    wave->spacing = 50;
    EXPECT_FLOAT_EQ(row->getChildByTag(2)->getPositionInPixels().x, 70) << "spacing applies only at creation";
}

TEST_F(SpriteWidgetsGLTest, WaveJumpsOneAfterAnotherAndRepeats) {
    ASSERT_TRUE(startView());
    CCSprite_Wave* wave = CCSprite_Wave::create(spritesOfWidths({20, 20, 20, 20, 20}));
    show(wave);
    // Each sprite starts 0.12 s after the one before and jumps for 0.4 s. Five of them take 4 x
    // 0.12 + 0.4 = 0.88 s, the moment the last one lands.
    EXPECT_FLOAT_EQ(wave->wavePeriod(), 0.88f);
    CCNode* first = wave->getInnerNode()->getChildByTag(0);
    CCNode* last = wave->getInnerNode()->getChildByTag(4);
    wave->startWave();
    // Chosen to fall between two events: sprite 0 landed at 0.4 s and sprite 4 starts at 0.48 s.
    advance(0.47);
    EXPECT_FLOAT_EQ(last->getPositionInPixels().y, 0) << "sprite 4 waits 0.48 s";
    EXPECT_FLOAT_EQ(first->getPositionInPixels().y, 0) << "sprite 0 has landed after 0.4 s";
    // At 0.67 s sprite 4 is 0.19 s into its jump of 0.4 s, close to the top.
    advance(0.2);
    EXPECT_GT(last->getPositionInPixels().y, 50);
    advance(0.8 - 0.67);
    EXPECT_FLOAT_EQ(first->getPositionInPixels().y, 0) << "no new wave before 0.88 s";
    // The total is now 1.05 s, so sprite 0 is about 0.17 s into its second jump, which is high
    // enough even when it starts a frame or two late.
    advance(0.25); // an action's first tick only starts its clock: a frame or two late
    EXPECT_GT(first->getPositionInPixels().y, 50) << "the next wave starts 0.88 s after the first";
    EXPECT_GT(first->getScale(), 1.f);

    CCSprite_Wave* restless = CCSprite_Wave::create(spritesOfWidths({20, 20, 20}));
    // Three sprites need 2 x 0.12 + 0.4 = 0.64 s, and a pause of -1 would make the period
    // negative. It stops at 0.4 s, the length of one jump, so a sprite has landed before it is
    // sent up again.
    restless->pause = -1;
    EXPECT_FLOAT_EQ(restless->wavePeriod(), 0.4f);
}

TEST_F(SpriteWidgetsGLTest, JigsawLaysPiecesSideBySideAndFadesThemAsOne) {
    ASSERT_TRUE(startView());
    HLSpriteJigsaw* jigsaw = HLSpriteJigsaw::create(spritesOfWidths({100, 100, 100}), 10);
    ASSERT_NE(jigsaw, nullptr);
    // Pieces of 100 with gaps of 10: the second centre is 100 + 10 + 50 = 160. The width is 3 x
    // 100 + 2 x 10 = 320, with no gap after the last piece.
    const float centres[] = {50, 160, 270};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(jigsaw->getChildByTag(i)->getPositionInPixels().x, centres[i]);
        // The pieces are 20 high, yet the jigsaw is 960 high, and each piece is centred on half of
        // that.
        EXPECT_FLOAT_EQ(jigsaw->getChildByTag(i)->getPositionInPixels().y, 480);
    }
    EXPECT_FLOAT_EQ(jigsaw->getContentSizeInPixels().width, 320);
    EXPECT_FLOAT_EQ(jigsaw->getContentSizeInPixels().height, 960);

    CCSprite* later = pictureOf("bg_Main.png");
    // The tag 77 keeps this sprite apart from the pieces 0 to 2. Opacity and colour are handed on
    // to the pieces given to create, not to every child.
    jigsaw->addChild(later, 0, 77);
    jigsaw->setOpacity(0);
    jigsaw->setColor(ccColor3B{10, 20, 30});
    for (int i = 0; i < 3; ++i) {
        auto* piece = static_cast<CCSprite*>(jigsaw->getChildByTag(i));
        EXPECT_EQ(piece->getOpacity(), 0);
        EXPECT_EQ(piece->getColor().g, 20);
    }
    EXPECT_EQ(later->getOpacity(), 255) << "a piece added afterwards keeps its own opacity";
    EXPECT_EQ(jigsaw->getOpacity(), 0);
    EXPECT_TRUE(jigsaw->getIsOpacityModifyRGB());
}

TEST_F(SpriteWidgetsGLTest, MissingPicturesGiveNull) {
    ASSERT_TRUE(startView());
    // A missing file and a null frame both give null and not an empty sprite, so callers have to
    // check the result.
    EXPECT_EQ(TrimSprite::spriteWithFile(getResourcePath("nowhere.png").c_str()), nullptr);
    EXPECT_EQ(TrimSprite::spriteWithSpriteFrame(nullptr), nullptr);
}

} // namespace
