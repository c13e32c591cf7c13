// Small pictures packed on shared page textures: where they go, how their
// coordinates map, what they draw, and when a page goes.
#include "engine/textures/CCTexturePage.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/PNGFileBytes.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// Opaque pixels that differ from each other; picture(x, y) is pixel (x, y).
uint32_t patternAt(unsigned x, unsigned y) {
    return (40 + 50 * x) << 24 | (30 + 60 * y) << 16 | (x * 7 + y * 13) << 8 | 0xFF;
}

// PNG bytes of a w x h picture; `soft` fades the alpha to the right (straight
// alpha). With `padded` the file is the picture padded to power-of-two sides,
// transparent black beyond it: what a texture of the picture held in full.
std::string patternPNG(unsigned w, unsigned h, bool soft = false, bool padded = false) {
    const unsigned fileW = padded ? ccNextPowerOfTwo(w) : w, fileH = padded ? ccNextPowerOfTwo(h) : h;
    std::vector<unsigned char> rows(size_t(fileW) * fileH * 4);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const uint32_t p = soft ? (patternAt(x, y) & ~0xFFu) | (255 - 200 * x / w) : patternAt(x, y);
            for (int c = 0; c < 4; ++c)
                rows[(size_t(y) * fileW + x) * 4 + c] = static_cast<unsigned char>(p >> (24 - 8 * c));
        }
    return testfiles::encodePNG(fileW, fileH, PNG_COLOR_TYPE_RGBA, 8, rows);
}

const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A texture of its own or one on a page from PNG bytes; null when refused.
CCTexture2D* textureFrom(const std::string& png, bool onPage) {
    CCTexture2D* texture = new CCTexture2D();
    const bool made = onPage ? texture->initWithPNGDataOnPage(bytesOf(png), png.size())
                             : texture->initWithPNGData(bytesOf(png), png.size());
    if (!made) {
        texture->release();
        return nullptr;
    }
    return texture;
}

int worstChannel(const CCFramePixels& a, const CCFramePixels& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return a.rgba.size() == b.rgba.size() ? worst : 256;
}

class CCTexturePageGLTest : public HeadlessDirectorTest {
protected:
    void TearDown() override {
        HeadlessDirectorTest::TearDown();
        EXPECT_EQ(CCTexturePage::pageCount(), 0u) << "a page outlived its pictures";
    }

    // The texture's region u0..u1 x v0..v1 (GL texture coordinates) drawn over
    // w x h pixels at the view's top-left, row v0 at the top, without blending.
    CCFramePixels drawRegion(CCTexture2D* texture, float u0, float v0, float u1, float v1, float w, float h,
                             bool nearest) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const float top = float(viewport[3]), bottom = top - h;
        const GLfloat vertices[] = {0, top, 0, bottom, w, top, w, bottom};
        const GLfloat coords[] = {u0, v0, u0, v1, u1, v0, u1, v1};
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glEnable(GL_BLEND);
        CCFramePixels frame;
        EXPECT_TRUE(view->readPixels(&frame));
        return frame;
    }

    // The picture's cell with its gutter, read from the page texel by texel.
    CCFramePixels readCell(CCTexture2D* texture) {
        const unsigned w = texture->getPixelsWide() + 2, h = texture->getPixelsHigh() + 2;
        const float side = float(CCTexturePage::kSide);
        const float u0 = texture->glS(0) - 1 / side, v0 = texture->glT(0) - 1 / side;
        return drawRegion(texture, u0, v0, u0 + float(w) / side, v0 + float(h) / side, float(w), float(h),
                          true);
    }

    // The whole padded texture and a little beyond its edges, stretched with
    // linear filtering over the view, as strips and whole-texture draws sample it.
    CCFramePixels drawStretched(CCTexture2D* texture) {
        const float beyond = 0.5f / float(texture->getPixelsWide());
        return drawRegion(texture, texture->glS(-beyond), texture->glT(-beyond), texture->glS(1 + beyond),
                          texture->glT(1 + beyond), 96, 80, false);
    }

    // The texture drawn as a sprite, scaled up and turned so filtering reaches
    // between and beyond its texels, on a fresh scene.
    CCFramePixels drawSprite(CCTexture2D* texture, const CCRect& rect, bool flipX) {
        CCSprite* sprite = CCSprite::spriteWithTexture(texture, rect);
        sprite->setFlipX(flipX);
        sprite->setScale(3.3f);
        sprite->setRotation(17);
        sprite->setPosition(CCPoint(48, 40));
        CCScene* scene = CCScene::node();
        scene->addChild(sprite);
        return drawFrame(scene);
    }

    void drainPool() {
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }

    testfiles::GameFolders folders;
};

TEST_F(CCTexturePageGLTest, PicturesShareAPageAndMapTheirOwnCoordinatesIntoIt) {
    ASSERT_TRUE(start(8, 8));
    CCTexture2D* a = textureFrom(patternPNG(13, 7), true);
    CCTexture2D* b = textureFrom(patternPNG(32, 32), true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CCTexturePage::pageCount(), 1u);
    EXPECT_EQ(a->getName(), b->getName());
    EXPECT_TRUE(a->isPacked());
    // The picture's own sizes stay as a texture of its own has them.
    EXPECT_EQ(a->getPixelsWide(), 16u);
    EXPECT_EQ(a->getPixelsHigh(), 8u);
    EXPECT_FLOAT_EQ(a->getMaxS(), 13 / 16.f);
    EXPECT_EQ(a->getContentSizeInPixels().width, 13.f);

    // Corners map to whole page texels; the two cells and their gutters stay apart.
    const float side = float(CCTexturePage::kSide);
    for (CCTexture2D* t : {a, b}) {
        const float x = t->glS(0) * side, y = t->glT(0) * side;
        EXPECT_EQ(x, float(int(x)));
        EXPECT_GE(x, 1.f);
        EXPECT_GE(y, 1.f);
        EXPECT_EQ(t->glS(1) * side, x + float(t->getPixelsWide()));
        EXPECT_EQ(t->glT(0.5f) * side, y + float(t->getPixelsHigh()) / 2);
    }
    const bool apartX = a->glS(1) * side + 2 <= b->glS(0) * side || b->glS(1) * side + 2 <= a->glS(0) * side;
    const bool apartY = a->glT(1) * side + 2 <= b->glT(0) * side || b->glT(1) * side + 2 <= a->glT(0) * side;
    EXPECT_TRUE(apartX || apartY);

    // A texture whose GL side is its own maps to itself, bit for bit, also at
    // sides that are no power of two.
    CCTexture2D* own = textureFrom(patternPNG(16, 8), false);
    CCTexture2D* odd = new CCTexture2D();
    ASSERT_TRUE(odd->initWithData(nullptr, kCCTexturePixelFormat_RGBA8888, 100, 60, CCSize(100, 60)));
    for (CCTexture2D* t : {own, odd}) {
        EXPECT_FALSE(t->isPacked());
        for (float s : {0.f, 1 / 3.f, 0.1f, 0.5f + 1 / 4096.f, 1.f, 1.7f}) {
            EXPECT_EQ(t->glS(s), s);
            EXPECT_EQ(t->glT(s), s);
        }
    }

    const unsigned page = a->getName();
    a->release();
    EXPECT_TRUE(glIsTexture(page));
    b->release();
    EXPECT_EQ(CCTexturePage::pageCount(), 0u);
    EXPECT_FALSE(glIsTexture(page));
    own->release();
    odd->release();

    // A new view closes the pages made so far (their textures belong to the
    // old GL context): new pictures go on a new page.
    CCTexture2D* before = textureFrom(patternPNG(4, 4), true);
    CCTexturePage::closePages();
    CCTexture2D* after = textureFrom(patternPNG(4, 4), true);
    ASSERT_TRUE(before && after);
    EXPECT_NE(after->getName(), before->getName());
    before->release();
    EXPECT_EQ(CCTexturePage::pageCount(), 1u);
    after->release();
}

// The gutter repeats the padded picture's edge: the picture's first column and
// row on the left and top, and the padding's last (transparent where the
// picture is narrower, the picture's own where it fills the side) on the right
// and bottom.
TEST_F(CCTexturePageGLTest, TheGutterRepeatsThePaddedEdges) {
    ASSERT_TRUE(start(8, 8));
    const struct { unsigned w, h; } cases[] = {{3, 2}, {4, 2}, {1, 1}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        CCTexture2D* texture = textureFrom(patternPNG(c.w, c.h), true);
        ASSERT_NE(texture, nullptr);
        const int pw = int(texture->getPixelsWide()), ph = int(texture->getPixelsHigh());
        const CCFramePixels cell = readCell(texture);
        for (int y = -1; y <= ph; ++y)
            for (int x = -1; x <= pw; ++x) {
                const int px = std::clamp(x, 0, pw - 1), py = std::clamp(y, 0, ph - 1);
                const uint32_t expected =
                    unsigned(px) < c.w && unsigned(py) < c.h ? patternAt(unsigned(px), unsigned(py)) : 0u;
                EXPECT_EQ(cell.pixelAt(x + 1, y + 1), expected) << "at " << x << "," << y;
            }
        texture->release();
    }
}

// Sprites sample a packed picture, and a picture stored without its padding,
// as they sample the whole padded texture: whole pictures that fill their
// padded sides or not, a part of one, flipped; and so does a draw that reaches
// the texture's edges, where the gutter is sampled.
TEST_F(CCTexturePageGLTest, ASpriteDrawsThePixelsOfThePaddedTexture) {
    ASSERT_TRUE(start(96, 80, 1.f, 0x203040FF));
    const struct {
        const char* name;
        unsigned w, h;
        CCRect rect;
        bool flipX;
    } cases[] = {
        {"narrower than padded", 13, 7, CCRect(0, 0, 13, 7), false},
        {"filling the padded sides", 16, 8, CCRect(0, 0, 16, 8), false},
        {"a part, flipped", 13, 7, CCRect(2, 1, 9, 5), true},
        {"a part at the far edges", 16, 8, CCRect(10, 3, 6, 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = patternPNG(c.w, c.h, true);
        // A neighbour on the page, so that reaching outside the cell would show.
        CCTexture2D* neighbour = textureFrom(patternPNG(16, 16), true);
        CCTexture2D* padded = textureFrom(patternPNG(c.w, c.h, true, true), false);
        ASSERT_TRUE(neighbour && padded);
        ASSERT_EQ(padded->glS(0.5f), 0.5f) << "the reference is not a whole padded texture";
        const CCFramePixels expected = drawSprite(padded, c.rect, c.flipX);
        EXPECT_NE(expected.pixelAt(48, 40), 0x203040FFu) << "the sprite is not on screen";
        for (const bool onPage : {true, false}) {
            SCOPED_TRACE(onPage ? "on a page" : "without its padding");
            CCTexture2D* texture = textureFrom(png, onPage);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->isPacked(), onPage);
            EXPECT_LE(worstChannel(drawSprite(texture, c.rect, c.flipX), expected), 1);
            EXPECT_LE(worstChannel(drawStretched(texture), drawStretched(padded)), 1);
            texture->release();
        }
        neighbour->release();
        padded->release();
    }
}

// Parameters of a packed picture are the page's, shared with its neighbours:
// they are left as they are. A texture of its own takes them.
TEST_F(CCTexturePageGLTest, TexParametersOfAPackedPictureLeaveThePageAlone) {
    ASSERT_TRUE(start(8, 8));
    CCTexture2D* a = textureFrom(patternPNG(8, 8), true);
    CCTexture2D* b = textureFrom(patternPNG(8, 8), true);
    CCTexture2D* own = textureFrom(patternPNG(8, 8), false);
    ASSERT_TRUE(a && b && own);
    const CCFramePixels before = readCell(b);
    a->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
    own->setAliasTexParameters();
    auto parameter = [](CCTexture2D* t, GLenum which) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, t->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        return value;
    };
    EXPECT_EQ(parameter(b, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(b, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(b, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(own, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(worstChannel(readCell(b), before), 0);
    a->release();
    b->release();
    own->release();
}

// Only small RGBA8888 pictures from good bytes are packed; the rest is
// refused without a texture and the cache loads it as before.
TEST_F(CCTexturePageGLTest, WhatIsNotPackedGoesTheUsualWay) {
    ASSERT_TRUE(start(8, 8));
    const std::string small = patternPNG(5, 5);
    const struct {
        const char* name;
        std::string png;
        CCTexturePixelFormat format;
        bool packed, loads;
    } cases[] = {
        {"small", small, kCCTexturePixelFormat_RGBA8888, true, true},
        {"largest", patternPNG(128, 3), kCCTexturePixelFormat_RGBA8888, true, true},
        {"padded beyond the largest", patternPNG(129, 3), kCCTexturePixelFormat_RGBA8888, false, true},
        {"16-bit default format", small, kCCTexturePixelFormat_RGBA4444, false, true},
        {"broken halfway", small.substr(0, small.size() / 2), kCCTexturePixelFormat_RGBA8888, false, false},
        {"no PNG", "GIF89a, nothing else", kCCTexturePixelFormat_RGBA8888, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCTexture2D* texture = textureFrom(c.png, true);
        EXPECT_EQ(texture != nullptr, c.packed);
        if (texture)
            texture->release();
        testfiles::writeFile(folders.bundle("picture.png"), c.png);
        CCTexture2D* cached = CCTextureCache::sharedTextureCache()->addImage("picture.png");
        EXPECT_EQ(cached != nullptr, c.loads);
        if (cached) {
            EXPECT_EQ(cached->isPacked(), c.packed);
        }
        CCTextureCache::sharedTextureCache()->removeTextureForKey("picture.png");
        drainPool();
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA8888);
        EXPECT_EQ(CCTexturePage::pageCount(), 0u);
    }
}

// Every way the cache lets go of pictures frees their places, and the page
// goes with the last; a picture someone still holds keeps its page.
TEST_F(CCTexturePageGLTest, TheCacheFreesPlacesAndEmptyPages) {
    ASSERT_TRUE(start(40, 40));
    static const char* const kNames[] = {"one.png", "two.png", "three.png"};
    for (const char* name : kNames)
        testfiles::writeFile(folders.bundle(name), patternPNG(20, 20));
    const struct {
        const char* name;
        void (*drop)(CCTextureCache*);
    } cases[] = {
        {"removeTextureForKey",
         [](CCTextureCache* cache) {
             for (const char* name : kNames)
                 cache->removeTextureForKey(name);
         }},
        {"removeUnusedTextures", [](CCTextureCache* cache) { cache->removeUnusedTextures(); }},
        {"removeAllTextures", [](CCTextureCache* cache) { cache->removeAllTextures(); }},
        {"purgeSharedTextureCache", [](CCTextureCache*) { CCTextureCache::purgeSharedTextureCache(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        CCTexture2D* kept = cache->addImage(kNames[0]);
        ASSERT_NE(kept, nullptr);
        kept->retain();
        for (const char* name : kNames)
            ASSERT_EQ(cache->addImage(name)->getName(), kept->getName());
        drainPool();
        c.drop(cache);
        drainPool();
        // The held picture keeps the page and its pixels.
        EXPECT_EQ(CCTexturePage::pageCount(), 1u);
        EXPECT_EQ(readCell(kept).pixelAt(1, 1), patternAt(0, 0));
        const unsigned page = kept->getName();
        kept->release();
        // removeUnusedTextures kept the held picture's entry.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        EXPECT_EQ(CCTexturePage::pageCount(), 0u);
        EXPECT_FALSE(glIsTexture(page));
    }
}

} // namespace
