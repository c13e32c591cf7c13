// Progress timers over a 100 x 60 picture: the vertices of radial and bar
// timers at the percentages that matter, clamping, flips, colour, and a
// reviewed picture of several timers drawn by the director.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/misc/CCProgressTimer.h"
#include "engine/sprites/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/LogCapture.h"

namespace {

class CCProgressTimerGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        // Written to the bundle folder before the test body runs, because timer() loads the
        // picture by name.
        sheetfiles::gradientPicture().writePNG(folders.bundle("gradient.png"));
    }

    // Call it after start(), as loading the picture makes a texture. A failed load is recorded
    // with EXPECT and returned as null, since the ASSERT macros cannot be used in a function that
    // returns a value.
    CCProgressTimer* timer(CCProgressTimerType type) {
        CCProgressTimer* t = CCProgressTimer::progressWithFile("gradient.png");
        EXPECT_NE(t, nullptr);
        if (t)
            t->setType(type);
        return t;
    }

    // Copies the points, so the list stays usable when a later setter makes the timer drop or
    // rebuild its vertices.
    static std::vector<CCPoint> positions(const CCProgressTimer* t) {
        std::vector<CCPoint> out;
        for (int i = 0; i < t->getVertexCount(); ++i)
            out.emplace_back(t->getVertexData()[i].vertices.x, t->getVertexData()[i].vertices.y);
        return out;
    }

    testfiles::GameFolders folders;
};

::testing::AssertionResult samePositions(const std::vector<CCPoint>& actual,
                                         const std::vector<CCPoint>& expected) {
    // The sizes are compared first so that the loop below cannot index past the end of the shorter
    // list. The tolerance of 0.001 still tells the sliver's x of 50.004 from the 50 of 12 o'clock.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " vertices, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i].x - expected[i].x) > 1e-3f || std::abs(actual[i].y - expected[i].y) > 1e-3f)
            return ::testing::AssertionFailure()
                   << "vertex " << i << " at (" << actual[i].x << ", " << actual[i].y << "), expected ("
                   << expected[i].x << ", " << expected[i].y << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(CCProgressTimerGLTest, VerticesFollowThePercentage) {
    ASSERT_TRUE(start(64, 64));
    // Node pixels of the 100 x 60 picture: the anchor (centre), 12 o'clock, corners.
    const CCPoint mid(50, 30), top(50, 60), tr(100, 60), br(100, 0), bl(0, 0), tl(0, 60);
    struct Case {
        CCProgressTimerType type;
        float percentage;
        std::vector<CCPoint> expected;
    };
    // Order counts as well as position. A radial fan is the centre, 12 o'clock, every corner the
    // hand has passed and then the hand's own point: at 25 clockwise one corner is passed and the
    // hand is at (100, 30), four vertices in all. A bar has four vertices, two on the fixed edge
    // and two on the moving one: from the right 30 percent ends at 100 - 30 = 70, from the bottom
    // at 0.3 * 60 = 18, from the top at 60 - 18 = 42.
    const Case cases[] = {
        {kCCProgressTimerTypeRadialCW, 0, {mid, top, top}},
        {kCCProgressTimerTypeRadialCW, 0.001f, {mid, top, CCPoint(50.004f, 60)}}, // a sliver: index 0
        {kCCProgressTimerTypeRadialCW, 25, {mid, top, tr, CCPoint(100, 30)}},
        {kCCProgressTimerTypeRadialCW, 50, {mid, top, tr, br, CCPoint(50, 0)}},
        {kCCProgressTimerTypeRadialCW, 100, {mid, top, tr, br, bl, tl, top}},
        {kCCProgressTimerTypeRadialCCW, 25, {mid, top, tl, CCPoint(0, 30)}},
        {kCCProgressTimerTypeRadialCCW, 50, {mid, top, tl, bl, CCPoint(50, 0)}},
        {kCCProgressTimerTypeHorizontalBarLR, 0, {tl, bl, tl, bl}},
        {kCCProgressTimerTypeHorizontalBarLR, 25, {tl, bl, CCPoint(25, 60), CCPoint(25, 0)}},
        {kCCProgressTimerTypeHorizontalBarLR, 50, {tl, bl, CCPoint(50, 60), CCPoint(50, 0)}},
        {kCCProgressTimerTypeHorizontalBarLR, 99.9f, {tl, bl, CCPoint(99.9f, 60), CCPoint(99.9f, 0)}},
        {kCCProgressTimerTypeHorizontalBarLR, 100, {tl, bl, tr, br}},
        {kCCProgressTimerTypeHorizontalBarRL, 30, {CCPoint(70, 0), CCPoint(70, 60), br, tr}},
        {kCCProgressTimerTypeVerticalBarBT, 30, {CCPoint(0, 18), bl, CCPoint(100, 18), br}},
        {kCCProgressTimerTypeVerticalBarTB, 30, {tl, CCPoint(0, 42), tr, CCPoint(100, 42)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.percentage));
        CCProgressTimer* t = timer(c.type);
        ASSERT_NE(t, nullptr);
        // Going through 50 builds vertices first, so the step back to 0 is a real change. Without
        // it the list would stay empty and the rows for 0 would fail.
        if (c.percentage == 0)
            t->setPercentage(50); // 0 on a new timer is no change
        t->setPercentage(c.percentage);
        EXPECT_TRUE(samePositions(positions(t), c.expected));
    }

    // Just short of full the hand stands a little left of 12 o'clock and the
    // fan passes every corner.
    for (CCProgressTimerType type : {kCCProgressTimerTypeRadialCW, kCCProgressTimerTypeRadialCCW}) {
        CCProgressTimer* t = timer(type);
        t->setPercentage(99.9f);
        std::vector<CCPoint> at = positions(t);
        // Centre, 12 o'clock, four corners and the hand make seven, which puts the hand at index
        // 6.
        ASSERT_EQ(at.size(), 7u);
        EXPECT_NEAR(at[6].y, 60.f, 1e-3);
        // Clockwise the hand comes back to the top from the left, so x is just under 50;
        // counter-clockwise it comes from the right and x is just over 50.
        if (type == kCCProgressTimerTypeRadialCW)
            EXPECT_TRUE(at[6].x > 49.f && at[6].x < 50.f) << at[6].x;
        else
            EXPECT_TRUE(at[6].x > 50.f && at[6].x < 51.f) << at[6].x;
    }
}

TEST_F(CCProgressTimerGLTest, PercentagesAreClampedAndChangesRebuildLazily) {
    ASSERT_TRUE(start(64, 64));
    CCProgressTimer* t = timer(kCCProgressTimerTypeRadialCW);
    EXPECT_TRUE(t->getContentSize().equalToSize(CCSize(100, 60)));
    EXPECT_TRUE(t->getAnchorPoint().equalToPoint(CCPoint(0.5f, 0.5f)));
    // A new timer has nothing to draw, and 0 is no change.
    t->setPercentage(0);
    // Null vertex data means that nothing has been built yet, which is different from the flat
    // triangle that a return to 0 gives further down.
    EXPECT_EQ(t->getVertexData(), nullptr);

    t->setPercentage(150);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100.f);
    EXPECT_EQ(t->getVertexCount(), 7);
    // Clamped to 0, which is a change from 100, so the fan is rebuilt with three vertices (centre
    // and 12 o'clock twice) rather than dropped.
    t->setPercentage(-5);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0.f);
    EXPECT_EQ(t->getVertexCount(), 3);

    // A new type empties the timer until the percentage changes again.
    t->setPercentage(40);
    t->setType(kCCProgressTimerTypeHorizontalBarLR);
    EXPECT_EQ(t->getVertexData(), nullptr);
    // The type change dropped the vertices but kept the percentage at 40, so setting 40 again is
    // no change and builds nothing; 41 does. Code that switches the type has to move the
    // percentage before anything is drawn.
    t->setPercentage(40);
    EXPECT_EQ(t->getVertexData(), nullptr);
    t->setPercentage(41);
    EXPECT_EQ(t->getVertexCount(), 4);

    LogCapture log;
    // A value outside the known types is logged and ignored, and the timer keeps the type it had.
    t->setType(static_cast<CCProgressTimerType>(9));
    EXPECT_TRUE(log.contains("refused")) << log.text();
    EXPECT_EQ(t->getType(), kCCProgressTimerTypeHorizontalBarLR);

    // So does another sprite, which also brings its size.
    CCSprite* half = CCSprite::spriteWithTexture(t->getSprite()->getTexture(), CCRect(0, 0, 50, 30));
    // The new sprite shares the texture and differs in its rectangle, so a size of 50 x 30 can
    // only come from the sprite and not from the texture.
    t->setSprite(half);
    EXPECT_EQ(t->getVertexData(), nullptr);
    EXPECT_TRUE(t->getContentSize().equalToSize(CCSize(50, 30)));

    // Emptied so that the check below sees only what the failed loads log.
    log.clear();
    EXPECT_EQ(CCProgressTimer::progressWithFile("missing.png"), nullptr);
    EXPECT_EQ(CCProgressTimer::progressWithSpriteFrame(nullptr), nullptr);
    EXPECT_TRUE(log.contains("missing.png")) << log.text();
}

TEST_F(CCProgressTimerGLTest, FlipsMirrorInsideThePictureAndColourFollowsOpacity) {
    ASSERT_TRUE(start(64, 64));
    CCProgressTimer* t = timer(kCCProgressTimerTypeHorizontalBarLR);
    const float uMin = 1 / 256.f, uMax = 1 / 256.f + 198 / 256.f;
    // Flip and opacity are set before setPercentage(), which builds the vertices carrying the
    // mirrored coordinates and the colour.
    t->getSprite()->setFlipX(true);
    // A premultiplied picture: white at opacity 128 is (128, 128, 128, 128).
    t->getSprite()->setOpacity(128);
    t->setPercentage(30);
    const ccTexturedVertex2D* v = t->getVertexData();
    ASSERT_NE(v, nullptr);
    const float x = uMin + (uMax - uMin) * 0.3f;
    // In the picture's own coordinates, mapped to the GL texture's.
    CCTexture2D* texture = t->getSprite()->getTexture();
    // Vertices 0 and 1 are the fixed left edge of this bar, 2 and 3 the moving one. The unflipped
    // edge is at (1 + 198 * 0.3) / 256 = 60.4 / 256, and mirrored between uMin and uMax it becomes
    // (200 - 60.4) / 256 = 139.6 / 256.
    EXPECT_FLOAT_EQ(v[2].texCoords.u, texture->glS((uMin + uMax) - x));
    // The left edge of the bar shows the right end of the picture.
    EXPECT_FLOAT_EQ(v[0].texCoords.u, texture->glS(uMax));
    EXPECT_FLOAT_EQ(v[2].vertices.x, 30.f); // the geometry does not flip
    EXPECT_EQ(v[3].colors.r, 128);
    EXPECT_EQ(v[3].colors.a, 128);
}

TEST_F(CCProgressTimerGLTest, TimersOfEveryKindDrawn) {
    ASSERT_TRUE(start(224, 144, 1.f, 0x202020FF));
    struct Placed {
        CCProgressTimerType type;
        float percentage;
        CCPoint at;
        bool flipX;
    };
    // Each timer is 100 x 60 around its position, so the columns cover x 6 to 106 and 118 to 218
    // and the rows y 7 to 67 and 77 to 137: nothing overlaps or leaves the 224 x 144 view. One
    // radial timer is flipped to bring mirrored coordinates into the fan as well.
    const Placed timers[] = {
        {kCCProgressTimerTypeRadialCW, 30, CCPoint(56, 107), false},
        {kCCProgressTimerTypeRadialCCW, 60, CCPoint(168, 107), true},
        {kCCProgressTimerTypeHorizontalBarRL, 40, CCPoint(56, 37), false},
        {kCCProgressTimerTypeVerticalBarBT, 70, CCPoint(168, 37), false},
    };
    CCScene* scene = CCScene::node();
    for (const Placed& p : timers) {
        CCProgressTimer* t = timer(p.type);
        // Before setPercentage() again, so that the vertices are built with the flip.
        t->getSprite()->setFlipX(p.flipX);
        t->setPercentage(p.percentage);
        t->setPosition(p.at);
        scene->addChild(t);
    }
    EXPECT_TRUE(golden::matches(drawFrame(scene), "progress_timers"));
}

} // namespace
