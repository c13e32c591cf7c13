// Sprites drawn by the director into the headless GL context, compared with
// reviewed pictures in tests/data: a PNG, the trimmed and the rotated frame of
// a sheet, and a flipped, tinted, half-transparent sprite. The art is made by
// tests/engine/sprites/SpriteSheetFiles.h.
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCDownloadedResources.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/LogCapture.h"

using namespace sheetfiles;

namespace {

class CCSpriteGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        gradientPicture().writePNG(folders.bundle("gradient.png"));
        framesSheet().writePNG(folders.bundle("sheets/frames.png"));
        testfiles::writeFile(folders.bundle("sheets/frames.plist"), framesSheetPlist());
    }

    CCSprite* place(CCScene* scene, CCSprite* sprite, float x, float y) {
        EXPECT_NE(sprite, nullptr);
        if (sprite) {
            sprite->setPosition(CCPoint(x, y));
            scene->addChild(sprite);
        }
        return sprite;
    }

    testfiles::GameFolders folders;
};

TEST_F(CCSpriteGLTest, ASpriteFromAPNGShowsThePicture) {
    ASSERT_TRUE(start(128, 96, 1.f, 0x303030FF));
    CCSprite* sprite = CCSprite::spriteWithFile("gradient.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equalToSize(CCSize(100, 60)));
    ASSERT_EQ(sprite->getTexture()->getPixelsWide(), 128u);
    ASSERT_EQ(sprite->getTexture()->getPixelsHigh(), 64u);
    // Half a texel in from the picture's edges inside the padded texture,
    // wherever the texture sits in the GL texture it is drawn from.
    CCTexture2D* texture = sprite->getTexture();
    const ccTexturedQuad& quad = sprite->getQuad();
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, texture->glS(1 / 256.f));
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, texture->glT(1 / 128.f));
    EXPECT_FLOAT_EQ(quad.br.texCoords.u, texture->glS(1 / 256.f + 198 / 256.f));
    EXPECT_FLOAT_EQ(quad.br.texCoords.v, texture->glT(1 / 128.f + 118 / 128.f));
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 100.f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 60.f);
    // Pictures are premultiplied: one, one minus source alpha.
    EXPECT_EQ(sprite->getBlendFunc().src, static_cast<uint32_t>(GL_ONE));

    CCScene* scene = CCScene::node();
    place(scene, sprite, 64, 48);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "sprite_png"));

    EXPECT_EQ(CCSprite::spriteWithFile("missing.png"), nullptr);
}

TEST_F(CCSpriteGLTest, TrimmedAndRotatedFramesOfASheet) {
    // A second sheet in format 3 over the same texture names gem.png too (the
    // first sheet keeps it) and gives the arrow an alias.
    testfiles::writeFile(
        folders.bundle("sheets/more.plist"),
        sheet({{"gem.png", dict({{"spriteSize", str("{8,8}")}, {"textureRect", str("{{56,56},{8,8}}")}})},
               {"arrow-again.png", dict({{"spriteSize", str("{24,16}")},
                                         {"spriteSourceSize", str("{24,16}")},
                                         {"textureRect", str("{{30,2},{24,16}}")},
                                         {"textureRotated", boolean(true)},
                                         {"aliases", array({str("pointer")})}})}},
              3, "frames.png"));
    ASSERT_TRUE(start(112, 48, 1.f, 0x203040FF));
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile("sheets/frames.plist"); // texture named after the list
    cache->addSpriteFramesWithFile("sheets/more.plist");   // texture named in the list, beside it
    ASSERT_NE(cache->spriteFrameByName("gem.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("gem.png")->getTexture(),
              cache->spriteFrameByName("pointer")->getTexture());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 1u);

    CCScene* scene = CCScene::node();
    CCSprite* gem = place(scene, CCSprite::spriteWithSpriteFrameName("gem.png"), 24, 24);
    place(scene, CCSprite::spriteWithSpriteFrameName("arrow.png"), 64, 24);
    place(scene, CCSprite::spriteWithSpriteFrameName("pointer"), 96, 24)->setRotation(90);
    ASSERT_NE(gem, nullptr);
    EXPECT_TRUE(gem->getContentSize().equalToSize(CCSize(32, 32)));
    EXPECT_TRUE(golden::matches(drawFrame(scene), "sprite_sheet_frames"));

    // Sprites keep drawing their frames after the sheet leaves the cache.
    cache->removeSpriteFramesFromFile("sheets/frames.plist");
    EXPECT_EQ(cache->spriteFrameByName("arrow.png"), nullptr);
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_TRUE(golden::matches(drawFrame(), "sprite_sheet_frames"));
}

TEST_F(CCSpriteGLTest, AFlippedTintedHalfTransparentSprite) {
    ASSERT_TRUE(start(128, 96, 1.f, 0x2050A0FF));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheets/frames.plist");
    CCScene* scene = CCScene::node();
    CCSprite* picture = place(scene, CCSprite::spriteWithFile("gradient.png"), 64, 58);
    picture->setFlipX(true);
    picture->setColor(ccc3(255, 200, 80));
    picture->setOpacity(128);
    // A trimmed frame flipped both ways mirrors its offset too.
    CCSprite* gem = place(scene, CCSprite::spriteWithSpriteFrameName("gem.png"), 24, 20);
    gem->setFlipX(true);
    gem->setFlipY(true);
    gem->setOpacity(128);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "sprite_flip_tint_alpha"));
}

// A texture without premultiplied alpha blends with its alpha as the source
// factor: half-transparent white over black comes out half grey, tinted red
// without darkening the red by the opacity.
TEST_F(CCSpriteGLTest, StraightAlphaTexturesBlendWithSourceAlpha) {
    ASSERT_TRUE(start(8, 8, 1.f, 0x000000FF));
    const uint8_t pixels[] = {255, 255, 255, 128, 255, 255, 255, 128, 255, 255, 255, 128, 255, 255, 255, 128};
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(pixels, kCCTexturePixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    CCSprite* sprite = CCSprite::spriteWithTexture(texture);
    texture->release();
    ASSERT_NE(sprite, nullptr);
    sprite->setColor(ccc3(255, 0, 0));
    sprite->setScale(4);
    CCScene* scene = CCScene::node();
    place(scene, sprite, 4, 4);
    CCFramePixels frame = drawFrame(scene);
    uint32_t centre = frame.pixelAt(4, 4);
    EXPECT_NEAR(int(centre >> 24), 128, 2) << std::hex << centre;
    EXPECT_EQ((centre >> 16) & 0xFF, 0u);
}

// A lone sprite places its quad itself instead of multiplying the GL matrix;
// the pixels must be those of the matrix path, which a sprite with a child
// still takes. Every part of the node transform, inside a turned parent, at
// both content scales.
TEST_F(CCSpriteGLTest, ALoneSpriteDrawsTheSamePixelsAsThroughTheMatrix) {
    struct Case {
        const char* name;
        float scale; // content scale
        void (*shape)(CCNode* parent, CCSprite* sprite);
    } cases[] = {
        {"moved", 1, [](CCNode*, CCSprite* s) { s->setPosition(CCPoint(30.5f, 20)); }},
        {"turned and scaled", 1,
         [](CCNode*, CCSprite* s) {
             s->setRotation(33);
             s->setScaleX(0.7f);
             s->setScaleY(-1.3f);
         }},
        {"skewed with a corner anchor", 1,
         [](CCNode*, CCSprite* s) {
             s->setSkewX(20);
             s->setSkewY(-10);
             s->setAnchorPoint(CCPoint(0, 1));
         }},
        {"anchor not relative, raised", 1,
         [](CCNode*, CCSprite* s) {
             s->setIsRelativeAnchorPoint(false);
             s->setVertexZ(5);
         }},
        {"in a turned parent at scale 2", 2,
         [](CCNode* parent, CCSprite* s) {
             parent->setRotation(-15);
             parent->setScale(0.8f);
             s->setPosition(CCPoint(12, -7));
             s->setRotation(70);
         }},
    };
    // The picture in a texture of its own made in each view's GL context (a
    // cached one would be the first view's, dead in the second): what is
    // compared is where the quad goes, and a shared page's coordinates would
    // round the sampling differently by a hair.
    const std::string png = testfiles::readFile(folders.bundle("gradient.png"));
    // One per view, kept to the end: a texture dies with its view's GL context.
    std::vector<CCTexture2D*> textures;
    float viewScale = 0;
    CCTexture2D* texture = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scale != viewScale) { // the cases go from scale 1 to 2
            ASSERT_TRUE(start(96, 64, viewScale = c.scale, 0x203040FF));
            texture = new CCTexture2D();
            textures.push_back(texture);
            ASSERT_TRUE(
                texture->initWithPNGData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
            ASSERT_FALSE(texture->isPacked());
        }
        CCFramePixels frames[2];
        for (int throughMatrix = 0; throughMatrix < 2; ++throughMatrix) {
            CCScene* scene = CCScene::node();
            CCNode* parent = CCNode::node();
            parent->setPosition(CCPoint(48, 32));
            scene->addChild(parent);
            CCSprite* sprite = CCSprite::spriteWithTexture(texture);
            ASSERT_NE(sprite, nullptr);
            sprite->setScale(0.4f);
            sprite->setOpacity(200);
            c.shape(parent, sprite);
            parent->addChild(sprite);
            if (throughMatrix)
                sprite->addChild(CCNode::node()); // draws nothing, but makes it visit the node's way
            frames[throughMatrix] = drawFrame(scene);
        }
        // At scale 2 in a turned parent the two ways round differently in one
        // channel of one pixel by one step.
        int worst = 0;
        for (size_t i = 0; i < std::min(frames[0].rgba.size(), frames[1].rgba.size()); ++i)
            worst = std::max(worst, std::abs(int(frames[0].rgba[i]) - int(frames[1].rgba[i])));
        EXPECT_EQ(frames[0].rgba.size(), frames[1].rgba.size());
        EXPECT_LE(worst, c.scale == 1 ? 0 : 1) << "the lone sprite's pixels differ";
    }
    for (CCTexture2D* t : textures)
        t->release();
}

// A downloaded sheet is used whole or not at all: with its list or its
// picture damaged or no regular file, its picture named by a path, a frame
// outside its picture, or its picture not downloaded, the bundle's list and
// picture are used together; only a damaged file is set aside (named once),
// and nothing outside the download folder is read.
TEST_F(CCSpriteGLTest, ADownloadedSheetIsUsedWholeOrTheBundlesInstead) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(start(64, 64));
    testfiles::writeFile(folders.bundle("frames.plist"), framesSheetPlist());
    framesSheet().writePNG(folders.bundle("frames.png"));
    const std::string picture = testfiles::readFile(folders.bundle("frames.png"));
    const std::string downloads = CCDownloadedResources::folder();
    // A picture beside the caches folder, which no sheet may reach.
    const std::string outside = fs::weakly_canonical(downloads + "../../secret.png").string();
    testfiles::writeFile(outside, picture);
    // The download frames its gem 20 x 20, the bundle's 20 x 28.
    const auto listNaming = [](const std::string& frame, const std::string& textureFileName) {
        return sheet({{"gem.png", dict({{"frame", str(frame)},
                                        {"offset", str("{0,0}")},
                                        {"rotated", boolean(false)},
                                        {"sourceSize", str("{20,20}")}})}},
                     2, textureFileName);
    };
    const std::string list = listNaming("{{40,40},{20,20}}", "");
    enum class Picture { Bytes, None, LinkOutside, Fifo };
    struct Case {
        const char* what;
        std::string list;
        Picture kind;
        std::string bytes; // of a Bytes picture
        bool downloadUsed;
        const char* setAside; // the damaged file, or null
    };
    const Case cases[] = {
        {"both whole", list, Picture::Bytes, picture, true, nullptr},
        {"the picture named beside the list", listNaming("{{40,40},{20,20}}", "frames.png"), Picture::Bytes,
         picture, true, nullptr},
        {"the list no XML", "<plist><dict><key>fra", Picture::Bytes, picture, false, "frames.plist"},
        {"the list without frames", plist(dict({{"metadata", dict({{"format", integer(2)}})}})),
         Picture::Bytes, picture, false, "frames.plist"},
        {"the picture named up and out", listNaming("{{40,40},{20,20}}", "../../secret.png"), Picture::Bytes,
         picture, false, "frames.plist"},
        {"the picture named by a full path", listNaming("{{40,40},{20,20}}", outside), Picture::Bytes,
         picture, false, "frames.plist"},
        {"the picture named by a folder", listNaming("{{40,40},{20,20}}", "./frames.png"), Picture::Bytes,
         picture, false, "frames.plist"},
        {"a frame past the picture's right edge", listNaming("{{40,40},{2000,20}}", ""), Picture::Bytes,
         picture, false, "frames.plist"},
        {"a frame before the picture's top", listNaming("{{40,-30},{20,20}}", ""), Picture::Bytes, picture,
         false, "frames.plist"},
        {"a frame of no number", listNaming("{{nan,40},{20,20}}", ""), Picture::Bytes, picture, false,
         "frames.plist"},
        {"the picture cut short", list, Picture::Bytes, picture.substr(0, picture.size() / 2), false,
         "frames.png"},
        {"the picture a link to a file outside", list, Picture::LinkOutside, "", false, "frames.png"},
        {"the picture a FIFO", list, Picture::Fifo, "", false, "frames.png"},
        {"the picture not downloaded", list, Picture::None, "", false, nullptr},
    };
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        textures->removeAllTextures();
        fs::remove_all(downloads);
        fs::remove_all(CCDownloadedResources::setAsideFolder());
        testfiles::writeFile(downloads + "frames.plist", c.list);
        if (c.kind == Picture::Bytes) {
            testfiles::writeFile(downloads + "frames.png", c.bytes);
        } else if (c.kind == Picture::LinkOutside) {
            fs::create_symlink(outside, downloads + "frames.png");
        } else if (c.kind == Picture::Fifo) {
            ASSERT_EQ(::mkfifo((downloads + "frames.png").c_str(), 0600), 0);
        }
        LogCapture log;
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        cache->addSpriteFramesWithFile((downloads + "frames.plist").c_str());
        CCSpriteFrame* gem = cache->spriteFrameByName("gem.png");
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(gem->getRectInPixels().size.height, c.downloadUsed ? 20.f : 28.f);
        EXPECT_EQ(gem->getTexture() == textures->textureForKey(folders.bundle("frames.png").c_str()),
                  !c.downloadUsed);
        EXPECT_EQ(cache->spriteFrameByName("arrow.png") != nullptr, !c.downloadUsed);
        EXPECT_EQ(textures->textureForKey(outside.c_str()), nullptr) << "nothing outside is read";
        for (const char* name : {"frames.plist", "frames.png"}) {
            const bool damaged = c.setAside && std::string(name) == c.setAside;
            EXPECT_EQ(log.count(CCLogLevel::Error, std::string("downloaded resource ") + name),
                      damaged ? 1u : 0u)
                << name << "\n"
                << log.text();
            const bool written = std::string(name) == "frames.plist" || c.kind != Picture::None;
            EXPECT_EQ(fs::symlink_status(downloads + name).type() != fs::file_type::not_found,
                      written && !damaged)
                << name;
            EXPECT_EQ(fs::symlink_status(CCDownloadedResources::setAsideFolder() + name).type() !=
                          fs::file_type::not_found,
                      damaged)
                << name;
        }
        EXPECT_TRUE(fs::is_regular_file(outside)) << "the file a link points at stays";
    }
}

} // namespace
