// Sprite geometry, colour and ownership without a GL context: the quad's
// texture coordinates (half-texel rule), the corners of trimmed and flipped
// frames, colour with and without premultiplied alpha.
#include "engine/sprites/CCSprite.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/director/CCDirector.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/sprites/CCSpriteQuad.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/textures/CCTexture2D.h"

namespace {

// Checks sprites, frames and animations by reading back computed values (quads, counts,
// rectangles), so nothing has to be drawn. The fixture opens an autorelease pool before a test and
// pops it afterwards, which is why objects from the static factories are used without a release
// while those from new or copy are released by hand. Tables of cases feed two helpers, one
// comparing texture coordinates and one comparing corner positions. The director's content scale
// is shared between tests, so the fixture puts it back to 1.
class CCSpriteTest : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override {
        // The director outlives the test, so a scale of 2 left behind would double the pixel sizes
        // that later tests expect. Resetting here also covers a test that an ASSERT ends early.
        CCDirector::sharedDirector()->setContentScaleFactor(1.f);
        CCPoolManager::sharedPoolManager()->pop();
    }
};

struct UV {
    float u, v;
};

void expectUV(const ccTexturedVertex& vertex, UV expected, const char* corner) {
    EXPECT_FLOAT_EQ(vertex.texCoords.u, expected.u) << corner;
    EXPECT_FLOAT_EQ(vertex.texCoords.v, expected.v) << corner;
}

// Calls the quad function directly, with no sprite involved, so a wrong edge or a wrong swap shows
// up on its own.
TEST_F(CCSpriteTest, TextureCoordinatesStayHalfATexelInsideThePicture) {
    struct Case {
        const char* name;
        CCRect rect;
        bool rotated, flipX, flipY;
        float texWide, texHigh;
        UV tl, bl, tr, br;
    };
    // An edge lies at (2 * texel + 1) / (2 * texture size), the middle of the outermost texel. For
    // 100 x 60 in 128 x 64, the left is 1/256, the right (2 * 100 - 1)/256 = 199/256, the top
    // 1/128 and the bottom (2 * 60 - 1)/128 = 119/128.
    const float L = 1 / 256.f, R = 199 / 256.f, T = 1 / 128.f, B = 119 / 128.f;
    // Rotated 30 x 40 picture in 64 x 64: 40 texels along u, 30 along v.
    const float rl = 1 / 128.f, rr = 79 / 128.f, rt = 1 / 128.f, rb = 59 / 128.f;
    // Expected corners are listed as tl, bl, tr, br. In the sheet case the rect starts at x = 16,
    // so the left is 33/128 and the right is (2 * (16 + 8) - 1)/128 = 47/128. In the rotated case
    // the picture's top edge runs down the right-hand column, from (rr, rt) to (rr, rb); that is
    // why flipping x there exchanges v values and flipping y exchanges u values.
    const Case cases[] = {
        {"100 x 60 picture in a 128 x 64 texture",
         CCRect(0, 0, 100, 60),
         false,
         false,
         false,
         128,
         64,
         {L, T},
         {L, B},
         {R, T},
         {R, B}},
        {"flip x swaps left and right",
         CCRect(0, 0, 100, 60),
         false,
         true,
         false,
         128,
         64,
         {R, T},
         {R, B},
         {L, T},
         {L, B}},
        {"flip y swaps top and bottom",
         CCRect(0, 0, 100, 60),
         false,
         false,
         true,
         128,
         64,
         {L, B},
         {L, T},
         {R, B},
         {R, T}},
        {"a picture inside a sheet",
         CCRect(16, 8, 8, 8),
         false,
         false,
         false,
         64,
         32,
         {33 / 128.f, 17 / 64.f},
         {33 / 128.f, 31 / 64.f},
         {47 / 128.f, 17 / 64.f},
         {47 / 128.f, 31 / 64.f}},
        {"rotated", CCRect(0, 0, 30, 40), true, false, false, 64, 64, {rr, rt}, {rl, rt}, {rr, rb}, {rl, rb}},
        {"rotated, flip x swaps the v edges",
         CCRect(0, 0, 30, 40),
         true,
         true,
         false,
         64,
         64,
         {rr, rb},
         {rl, rb},
         {rr, rt},
         {rl, rt}},
        {"rotated, flip y swaps the u edges",
         CCRect(0, 0, 30, 40),
         true,
         false,
         true,
         64,
         64,
         {rl, rt},
         {rr, rt},
         {rl, rb},
         {rr, rb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts zeroed: no expected coordinate is 0, so a corner that the function leaves
        // unwritten fails the comparison.
        ccTexturedQuad quad{};
        ccSpriteQuadSetTexCoords(&quad, c.rect, c.rotated, c.flipX, c.flipY, c.texWide, c.texHigh);
        expectUV(quad.tl, c.tl, "top-left");
        expectUV(quad.bl, c.bl, "bottom-left");
        expectUV(quad.tr, c.tr, "top-right");
        expectUV(quad.br, c.br, "bottom-right");
    }
}

// Takes two opposite corners and derives the other two from them, so the quad must also be an
// axis-aligned rectangle. Positions have y growing upwards, with bottomLeft holding the smaller
// values.
void expectCorners(const ccTexturedQuad& quad, CCPoint bottomLeft, CCPoint topRight) {
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, bottomLeft.x);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, bottomLeft.y);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, topRight.x);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, topRight.y);
    // The other two corners complete the rectangle.
    EXPECT_FLOAT_EQ(quad.tl.vertices.x, bottomLeft.x);
    EXPECT_FLOAT_EQ(quad.tl.vertices.y, topRight.y);
    EXPECT_FLOAT_EQ(quad.br.vertices.x, topRight.x);
    EXPECT_FLOAT_EQ(quad.br.vertices.y, bottomLeft.y);
}

TEST_F(CCSpriteTest, ATrimmedFrameSitsAtItsOffsetAndFlipsAboutTheCentre) {
    // 30 x 40 picture trimmed out of 50 x 50, its centre 5 right of and 3 below the original's.
    CCSpriteFrame* frame = CCSpriteFrame::frameWithTexture(nullptr, CCRect(10, 20, 30, 40), false,
                                                           CCPoint(5, -3), CCSize(50, 50));
    struct Case {
        bool flipX, flipY;
        CCPoint bottomLeft, topRight;
    };
    // The unflipped left edge is 5 + (50 - 30)/2 = 15 and the bottom is -3 + (50 - 40)/2 = 2. A
    // flip negates the offset on its axis: the left becomes -5 + 10 = 5 and the bottom 3 + 5 = 8.
    // The 30 x 40 size is added for the top right.
    const Case cases[] = {
        {false, false, CCPoint(15, 2), CCPoint(45, 42)},
        {true, false, CCPoint(5, 2), CCPoint(35, 42)},
        {false, true, CCPoint(15, 8), CCPoint(45, 48)},
        {true, true, CCPoint(5, 8), CCPoint(35, 48)},
    };
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flipX) + std::to_string(c.flipY));
        // One sprite goes through all four cases, so a flip has to be worked out from the frame's
        // own offset. Negating the current offset on each call would go wrong when a flag is set
        // to the value it already has.
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        EXPECT_TRUE(sprite->getContentSize().equalToSize(CCSize(50, 50)));
        expectCorners(sprite->getQuad(), c.bottomLeft, c.topRight);
    }
    // What it shows can be handed on as a frame.
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    CCSpriteFrame* shown = sprite->displayedFrame();
    EXPECT_TRUE(shown->getRectInPixels().equalToRect(frame->getRectInPixels()));
    EXPECT_TRUE(shown->getOffsetInPixels().equalToPoint(frame->getOffsetInPixels()));
    EXPECT_TRUE(shown->getOriginalSizeInPixels().equalToSize(CCSize(50, 50)));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // Same null texture and same 30 x 40 size, but a different origin: matching on texture and
    // size alone is not enough.
    EXPECT_FALSE(sprite->isFrameDisplayed(CCSpriteFrame::frameWithTexture(nullptr, CCRect(0, 0, 30, 40))));
}

// The rect of a rotated frame gives the upright size, so the corners span 30 x 40 and not 40 x 30;
// only the texture coordinates turn.
TEST_F(CCSpriteTest, ARotatedFrameKeepsItsUprightSizeUntilARectIsSet) {
    CCSpriteFrame* frame =
        CCSpriteFrame::frameWithTexture(nullptr, CCRect(0, 0, 30, 40), true, CCPointZero, CCSize(30, 40));
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    expectCorners(sprite->getQuad(), CCPoint(0, 0), CCPoint(30, 40));

    // Setting a plain rect drops the rotation and makes the rect's size the content size.
    sprite->setTextureRect(CCRect(0, 0, 8, 6));
    EXPECT_FALSE(sprite->isTextureRectRotated());
    EXPECT_TRUE(sprite->getContentSize().equalToSize(CCSize(8, 6)));
    expectCorners(sprite->getQuad(), CCPoint(0, 0), CCPoint(8, 6));
}

TEST_F(CCSpriteTest, ColourIsMultipliedByOpacityOnlyForPremultipliedPictures) {
    struct Case {
        bool opacityModifiesRGB;
        uint8_t opacity;
        ccColor4B drawn;
    };
    // With premultiplied alpha a channel is scaled by opacity/255: 200 * 128/255 is about 100.4,
    // stored as 100. Without it, only the alpha changes.
    const Case cases[] = {
        {true, 128, {100, 50, 25, 128}},
        {true, 255, {200, 100, 50, 255}},
        {true, 0, {0, 0, 0, 0}},
        {false, 128, {200, 100, 50, 128}},
    };
    for (const Case& c : cases) {
        // Both orders must draw the same: setColor has to apply the opacity already set, and
        // setOpacity has to start again from the unscaled colour.
        for (bool colourFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(c.opacityModifiesRGB) + " " + std::to_string(c.opacity) +
                         (colourFirst ? " colour first" : " opacity first"));
            CCSprite* sprite = CCSprite::spriteWithTexture(nullptr, CCRect(0, 0, 4, 4));
            sprite->setIsOpacityModifyRGB(c.opacityModifiesRGB);
            if (colourFirst)
                sprite->setColor(ccc3(200, 100, 50));
            sprite->setOpacity(c.opacity);
            if (!colourFirst)
                sprite->setColor(ccc3(200, 100, 50));
            for (const ccTexturedVertex* v : {&sprite->getQuad().tl, &sprite->getQuad().bl,
                                              &sprite->getQuad().tr, &sprite->getQuad().br}) {
                EXPECT_EQ(v->colors.r, c.drawn.r);
                EXPECT_EQ(v->colors.g, c.drawn.g);
                EXPECT_EQ(v->colors.b, c.drawn.b);
                EXPECT_EQ(v->colors.a, c.drawn.a);
            }
            // The getter returns the colour as set, even at opacity 0 where the drawn channels are
            // all 0. Reading it back from the quad would lose it.
            EXPECT_TRUE(ccc3BEqual(sprite->getColor(), ccc3(200, 100, 50)));
        }
    }
}

TEST_F(CCSpriteTest, BlendingFollowsTheTexturesAlpha) {
    CCSprite* sprite = CCSprite::spriteWithTexture(nullptr, CCRect(0, 0, 4, 4));
    // Without a texture: straight alpha.
    EXPECT_EQ(sprite->getBlendFunc().src, static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(sprite->getBlendFunc().dst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_FALSE(sprite->getIsOpacityModifyRGB());
    // A texture made from data has no premultiplied alpha either.
    CCTexture2D* texture = new CCTexture2D();
    // The count goes from 1 (new) to 2 here, and the test's release below leaves the sprite's
    // reference as the only one.
    sprite->setTexture(texture);
    EXPECT_EQ(sprite->getBlendFunc().src, static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_FALSE(sprite->getIsOpacityModifyRGB());

    // Setting the texture it already holds, as its only owner, keeps it alive.
    texture->release();
    ASSERT_EQ(texture->retainCount(), 1u);
    // Releasing the old texture before retaining the new one would take the count from 1 to 0 and
    // destroy the very object being set.
    sprite->setTexture(texture);
    EXPECT_EQ(texture->retainCount(), 1u);
    EXPECT_EQ(sprite->getTexture(), texture);
}

TEST_F(CCSpriteTest, MissingPicturesGiveNoSprite) {
    EXPECT_EQ(CCSprite::spriteWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(CCSprite::spriteWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(CCSprite::spriteWithSpriteFrameName(nullptr), nullptr);
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
}

// Children with equal z stay in the order they were added. Removing and reinserting first at z 1
// would put it behind second, so that call must change nothing; moving it to z 2 does put it last.
TEST_F(CCSpriteTest, ReorderingAChildToItsOwnZKeepsTheOrder) {
    CCSprite* sprite = CCSprite::spriteWithTexture(nullptr, CCRect(0, 0, 4, 4));
    CCNode* first = CCNode::node();
    CCNode* second = CCNode::node();
    sprite->addChild(first, 1);
    sprite->addChild(second, 1);
    sprite->reorderChild(first, 1);
    EXPECT_EQ(sprite->getChildren()->objectAtIndex(0), first);
    sprite->reorderChild(first, 2);
    EXPECT_EQ(sprite->getChildren()->objectAtIndex(1), first);
}

// Rects are given in points and doubled into pixels: (5, 6, 20, 10) becomes (10, 12, 40, 20). The
// content size stays in points while the quad's corners are in pixels.
TEST_F(CCSpriteTest, PointsBecomePixelsAtContentScale2) {
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    CCSprite* sprite = CCSprite::spriteWithTexture(nullptr, CCRect(5, 6, 20, 10));
    EXPECT_TRUE(sprite->getTextureRectInPixels().equalToRect(CCRect(10, 12, 40, 20)));
    EXPECT_TRUE(sprite->getContentSize().equalToSize(CCSize(20, 10)));
    expectCorners(sprite->getQuad(), CCPoint(0, 0), CCPoint(40, 20));

    CCSpriteFrame* frame = CCSpriteFrame::frameWithTexture(nullptr, CCRect(1, 2, 3, 4));
    EXPECT_TRUE(frame->getRectInPixels().equalToRect(CCRect(2, 4, 6, 8)));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equalToSize(CCSize(6, 8)));
    CCSpriteFrame* copy = static_cast<CCSpriteFrame*>(frame->copy());
    // The copy must carry the pixel rect over unscaled; converting it a second time would report
    // (2, 4, 6, 8) here. The copy belongs to the caller, hence the release.
    EXPECT_TRUE(copy->getRect().equalToRect(CCRect(1, 2, 3, 4)));
    copy->release();
}

TEST_F(CCSpriteTest, AnAnimationHoldsItsOwnListOfFrames) {
    CCMutableArray<CCSpriteFrame*>* frames = new CCMutableArray<CCSpriteFrame*>();
    CCSpriteFrame* frame = new CCSpriteFrame();
    frames->addObject(frame);
    CCAnimation* animation = CCAnimation::animationWithFrames(frames, 0.1f);
    frames->release(); // the animation's list is its own
    frame->release();
    // A null frame is ignored, so the count below stays at 1.
    animation->addFrame(nullptr);
    ASSERT_EQ(animation->getFrames()->count(), 1u);
    EXPECT_EQ(animation->getFrames()->getObjectAtIndex(0), frame);
    // One reference remains, the one held by the animation's list: the array's and the test's own
    // were given up above.
    EXPECT_EQ(frame->retainCount(), 1u);
    EXPECT_FLOAT_EQ(animation->getDelay(), 0.1f);
    // A null list gives an animation with an empty list rather than none, so getFrames() can be
    // used straight away.
    EXPECT_EQ(CCAnimation::animationWithFrames(nullptr, 0)->getFrames()->count(), 0u);
}

} // namespace
