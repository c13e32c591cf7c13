// Emitters drawn as quads by the director into the headless GL context: a
// seeded emitter of each mode after a fixed number of frames against reviewed
// pictures, and the quads' corners, colours and texture coordinates.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/particles/CCParticleSystemQuad.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// 32 x 32: a white disc fading out towards its rim.
sheetfiles::Picture softDot() {
    sheetfiles::Picture p(32, 32, {255, 255, 255, 0});
    p.place(0, 0, 32, 32, false, [](unsigned x, unsigned y) -> sheetfiles::RGBA {
        // Measured from the pixel's centre, hence the halves, in units of the disc's radius. Pixel
        // (15, 15) gives about 0.04 and alpha 254; the corner pixel (0, 0) gives about 1.37,
        // outside the disc.
        const float d = std::hypot(x + 0.5f - 16.f, y + 0.5f - 16.f) / 16.f;
        // The test for the rim comes first because beyond it 1 - d * d is negative, and converting
        // a negative float to uint8_t is undefined.
        return {255, 255, 255, static_cast<uint8_t>(d >= 1.f ? 0 : 255 * (1.f - d * d))};
    });
    return p;
}

class CCParticleSystemQuadGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        // The picture has to be in the bundle folder before a test calls emitter(), which loads it
        // by name.
        softDot().writePNG(folders.bundle("dot.png"));
    }

    // A new emitter of capacity with the dot texture, autoreleased.
    CCParticleSystemQuad* emitter(unsigned int capacity) {
        auto* e = new CCParticleSystemQuad();
        // An ASSERT macro cannot be used here: it returns without a value, and this function
        // returns a pointer.
        EXPECT_TRUE(e->initWithTotalParticles(capacity));
        e->autorelease();
        e->setTexture(CCTextureCache::sharedTextureCache()->addImage("dot.png"));
        return e;
    }

    testfiles::GameFolders folders;
};

TEST_F(CCParticleSystemQuadGLTest, OneEmitterOfEachModeAfterTwentyFourFrames) {
    struct Case {
        const char* golden;
        std::function<void(CCParticleSystemQuad*)> setUp;
    };
    const Case cases[] = {
        {"particles_gravity",
         [](CCParticleSystemQuad* e) {
             // Bottom centre of the 96 x 96 view. The particles leave upwards, between 60 and 120
             // degrees, while gravity pulls them back down.
             e->setPosition(CCPoint(48, 16));
             e->setAngle(90);
             e->setAngleVar(30);
             e->setSpeed(60);
             e->setSpeedVar(15);
             e->setGravity(CCPoint(0, -50));
             e->setRadialAccel(-10);
             e->setTangentialAccel(15);
             e->setTangentialAccelVar(10);
             e->setPosVar(CCPoint(6, 0));
             e->setLife(1.f);
             e->setLifeVar(0.3f);
             e->setStartSize(12);
             e->setStartSizeVar(4);
             e->setEndSize(4);
             e->setStartSpinVar(90);
             e->setEndSpin(180);
             e->setStartColor({1.f, 0.6f, 0.2f, 1.f});
             e->setStartColorVar({0.f, 0.2f, 0.2f, 0.f});
             e->setEndColor({1.f, 0.1f, 0.1f, 0.f});
             // At 40 a second and at most 1.3 s of life about 52 particles live at once, so the
             // capacity of 80 does not limit emission.
             e->setEmissionRate(40);
         }},
        {"particles_radius",
         [](CCParticleSystemQuad* e) {
             e->setEmitterMode(kCCParticleModeRadius);
             e->setPosition(CCPoint(48, 48));
             // A variance of 180 either way covers the full circle, so particles start all around
             // the centre.
             e->setAngleVar(180);
             e->setStartRadius(36);
             e->setStartRadiusVar(4);
             e->setEndRadius(6);
             e->setRotatePerSecond(120);
             e->setRotatePerSecondVar(30);
             e->setLife(1.5f);
             e->setStartSize(10);
             e->setEndSize(kCCParticleStartSizeEqualToEndSize);
             e->setStartColor({0.3f, 0.6f, 1.f, 1.f});
             e->setStartColorVar({0.1f, 0.1f, 0.f, 0.f});
             e->setEndColor({0.8f, 0.9f, 1.f, 0.2f});
             e->setIsBlendAdditive(true);
             e->setEmissionRate(30);
         }},
    };
    ASSERT_TRUE(start(96, 96, 1.f, 0x101828FF));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Seeded anew for each case, so the second picture does not depend on how many draws the
        // first one took. One draw more or less per particle changes the pictures, and so can a C
        // library with another rand().
        std::srand(1234);
        CCScene* scene = CCScene::node();
        CCParticleSystemQuad* e = emitter(80);
        e->setDuration(kCCParticleDurationInfinity);
        c.setUp(e);
        scene->addChild(e);
        // This call and the 23 in the loop make 24 frames; the picture compared is the one
        // returned by the call after them.
        drawFrame(scene);
        for (int frame = 1; frame < 24; ++frame)
            drawFrame();
        // Checked before the picture, so that an emitter that gives out too few particles is
        // reported as such and not just as a mismatch.
        EXPECT_GT(e->getParticleCount(), 10u);
        EXPECT_TRUE(golden::matches(drawFrame(), c.golden));
    }
}

TEST_F(CCParticleSystemQuadGLTest, QuadsCarryTheParticlesCornersColoursAndTexels) {
    ASSERT_TRUE(start(64, 64));
    CCParticleSystemQuad* e = emitter(4);
    CCTexture2D* dot = e->getTexture();
    ASSERT_NE(dot, nullptr);
    // The blending expected next holds for premultiplied pictures, so the test stops here if the
    // loader did not make one.
    ASSERT_TRUE(dot->getHasPremultipliedAlpha());
    // A premultiplied picture keeps the default blending.
    EXPECT_EQ(e->getBlendFunc().src, static_cast<uint32_t>(GL_ONE));
    EXPECT_EQ(e->getBlendFunc().dst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));

    // The middle 16 x 16 of the 32 x 32 picture, half a texel in from its edges.
    e->setTextureWithRect(dot, CCRect(8, 8, 16, 16));
    e->setLife(5);
    // With the source at (20, 30) a size of 10 puts the corners 5 points either side: 15 to 25
    // across and 25 to 35 up.
    e->setStartSize(10);
    e->setEndSize(kCCParticleStartSizeEqualToEndSize);
    e->setStartColor({1.f, 0.5f, 0.f, 1.f});
    e->setEndColor({1.f, 0.5f, 0.f, 1.f});
    e->setSourcePosition(CCPoint(20, 30));
    ASSERT_TRUE(e->addParticle());
    // A particle takes its values when it is added, so this spin reaches the second particle and
    // leaves the first upright. Equal start and end spin keep it at 90 degrees during the update.
    e->setStartSpin(90);
    e->setEndSpin(90);
    ASSERT_TRUE(e->addParticle());
    // The corners are written by the update, so the quads are read after it.
    e->update(0.1f);

    const ccTexturedQuad2D* quads = e->getQuads();
    const ccTexturedQuad2D& square = quads[0];
    EXPECT_FLOAT_EQ(square.bl.vertices.x, 15.f);
    EXPECT_FLOAT_EQ(square.bl.vertices.y, 25.f);
    EXPECT_FLOAT_EQ(square.tr.vertices.x, 25.f);
    EXPECT_FLOAT_EQ(square.tr.vertices.y, 35.f);
    // In the picture's own coordinates, mapped to the GL texture's.
    EXPECT_FLOAT_EQ(square.bl.texCoords.u, dot->glS(17 / 64.f));
    // The rectangle spans 8 to 24, inset to 8.5 and 23.5: 8.5 / 32 is 17 / 64 and 23.5 / 32 is 47
    // / 64. The bottom corner takes the larger v because picture rows count from the top.
    EXPECT_FLOAT_EQ(square.bl.texCoords.v, dot->glT(47 / 64.f));
    EXPECT_FLOAT_EQ(square.tr.texCoords.u, dot->glS(47 / 64.f));
    EXPECT_FLOAT_EQ(square.tr.texCoords.v, dot->glT(17 / 64.f));
    // A full channel is 255, a half one truncates to 127.
    EXPECT_EQ(square.tl.colors.r, 255);
    EXPECT_EQ(square.tl.colors.g, 127);
    EXPECT_EQ(square.tl.colors.b, 0);
    EXPECT_EQ(square.tl.colors.a, 255);

    // Spin turns clockwise: a quarter turn brings the bottom-left corner to the top left.
    const ccTexturedQuad2D& turned = quads[1];
    // Offset (-5, -5) from the centre becomes (-5, 5), giving (15, 35). The tolerance allows for
    // rounding in the sine and cosine of the turn.
    EXPECT_NEAR(turned.bl.vertices.x, 15.f, 1e-4);
    EXPECT_NEAR(turned.bl.vertices.y, 35.f, 1e-4);
    EXPECT_NEAR(turned.tr.vertices.x, 25.f, 1e-4);
    EXPECT_NEAR(turned.tr.vertices.y, 25.f, 1e-4);

    // Straight alpha blends by source alpha, additive or not.
    auto* straight = new CCTexture2D();
    // Sixteen pixels of four bytes each. The checks below look at the blending and not at the
    // pixels.
    const uint8_t white[4 * 4 * 4] = {};
    straight->initWithData(white, kCCTexturePixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
    e->setTexture(straight);
    // Gives up the reference from new. The emitter goes on using the texture below, so it has to
    // hold one of its own.
    straight->release();
    EXPECT_EQ(e->getBlendFunc().src, static_cast<uint32_t>(GL_SRC_ALPHA));
    e->setIsBlendAdditive(true);
    EXPECT_TRUE(e->getIsBlendAdditive());
    // Leaving additive mode chooses the blending from the current texture again, so the source
    // factor is source alpha here and not the GL_ONE of the premultiplied dot.
    e->setIsBlendAdditive(false);
    EXPECT_EQ(e->getBlendFunc().src, static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(e->getBlendFunc().dst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    // This emitter was never added to a scene, so no parent cleans it up; it is done by hand
    // before the autorelease pool lets go of it.
    e->cleanup();
}

} // namespace
