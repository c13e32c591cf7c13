// The texture cache: one texture per file, keyed without "-hd", and the rules
// for dropping textures.
#include "engine/textures/CCTextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/CCAutoreleasePool.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/textures/TextureFixtures.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

class CCTextureCacheGLTest : public HeadlessDirectorTest {
protected:
    CCTextureCache* cache() { return CCTextureCache::sharedTextureCache(); }
    // Drains the frame's pool, as the director does after each frame.
    void drainPool() {
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }
    testfiles::GameFolders folders;
};

TEST_F(CCTextureCacheGLTest, ANameAndItsHDFormShareOneEntryAtScaleTwo) {
    ASSERT_TRUE(start(8, 8, 2.f));
    texturefixtures::writeSolidPNG(folders.bundle("btn.png"), 10, 10, 0xFF0000FF);
    texturefixtures::writeSolidPNG(folders.bundle("btn-hd.png"), 20, 20, 0xFF0000FF);

    CCTexture2D* plain = cache()->addImage("btn.png");
    ASSERT_NE(plain, nullptr);
    // At scale 2 the -hd file is the one loaded.
    EXPECT_EQ(plain->getContentSizeInPixels().width, 20.f);
    EXPECT_EQ(cache()->addImage("btn-hd.png"), plain);
    EXPECT_EQ(cache()->addImage(folders.bundle("btn.png").c_str()), plain);
    EXPECT_EQ(cache()->count(), 1u);
    for (const char* name : {"btn.png", "btn-hd.png"})
        EXPECT_EQ(cache()->textureForKey(name), plain) << name;

    // Removable by either name it was asked for with.
    cache()->removeTextureForKey("btn-hd.png");
    EXPECT_EQ(cache()->count(), 0u);
    EXPECT_EQ(cache()->textureForKey("btn.png"), nullptr) << "asking loads nothing";
    EXPECT_EQ(cache()->count(), 0u);
    EXPECT_EQ(cache()->textureForKey(nullptr), nullptr);
}

TEST_F(CCTextureCacheGLTest, FailuresLeaveTheCacheUnchanged) {
    ASSERT_TRUE(start(8, 8));
    texturefixtures::writeSolidPNG(folders.bundle("ok.png"), 4, 4, 0xFFFFFFFF);
    testfiles::writeFile(folders.bundle("broken.png"), "\x89PNG\r\n\x1a\nnot really");
    testfiles::writeFile(folders.bundle("empty.png"), "");
    ASSERT_NE(cache()->addImage("ok.png"), nullptr);
    for (const char* name : {"missing.png", "broken.png", "empty.png", "missing.pvr", "missing.pvr.ccz", ""})
        EXPECT_EQ(cache()->addImage(name), nullptr) << name;
    EXPECT_EQ(cache()->addImage(nullptr), nullptr);
    EXPECT_EQ(cache()->count(), 1u);
}

TEST_F(CCTextureCacheGLTest, FilesAreDecodedByTheirBytesWhateverTheExtensionCase) {
    ASSERT_TRUE(start(8, 8));
    // A PNG named like a JPG in capitals still loads.
    texturefixtures::writeSolidPNG(folders.bundle("photo.JPG"), 8, 4, 0x00FF00FF);
    CCTexture2D* texture = cache()->addImage("photo.JPG");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 8u);
}

TEST_F(CCTextureCacheGLTest, UnusedTexturesGoAndUsedOnesStay) {
    ASSERT_TRUE(start(8, 8));
    texturefixtures::writeSolidPNG(folders.bundle("kept.png"), 4, 4, 0xFFFFFFFF);
    texturefixtures::writeSolidPNG(folders.bundle("dropped.png"), 4, 4, 0xFFFFFFFF);
    CCTexture2D* kept = cache()->addImage("kept.png");
    CCTexture2D* dropped = cache()->addImage("dropped.png");
    ASSERT_TRUE(kept && dropped);
    kept->retain(); // a sprite showing it
    drainPool();

    director->purgeCachedData();
    EXPECT_EQ(cache()->count(), 1u);
    EXPECT_EQ(cache()->addImage("kept.png"), kept);
    // The dropped file is loaded again into a new texture.
    CCTexture2D* again = cache()->addImage("dropped.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache()->count(), 2u);

    // Purging the cache frees only what nobody else holds.
    CCTextureCache::purgeSharedTextureCache();
    drainPool();
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_NE(kept->getName(), 0u);
    EXPECT_EQ(cache()->count(), 0u);
    kept->release();

    cache()->addImage("kept.png");
    cache()->removeAllTextures();
    EXPECT_EQ(cache()->count(), 0u);
}

TEST_F(CCTextureCacheGLTest, PVRTexturesAreRemovableByTheNameTheyWereAddedWith) {
    ASSERT_TRUE(start(8, 8, 2.f));
    using namespace texturefixtures;
    writeFileBytes(folders.bundle("bg.pvr"), pvrFile(2, 2, kPVRRGBA8888, Bytes(2 * 2 * 4, 0xFF)));
    writeFileBytes(folders.bundle("bg-hd.pvr"), pvrFile(4, 4, kPVRRGBA8888, Bytes(4 * 4 * 4, 0xFF)));

    CCTexture2D* texture = cache()->addImage("bg.pvr");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4u);
    EXPECT_EQ(cache()->addImage("bg-hd.pvr"), texture);
    EXPECT_EQ(cache()->textureForKey("bg.pvr"), texture);
    EXPECT_EQ(cache()->count(), 1u);
    cache()->removeTextureForKey("bg.pvr");
    EXPECT_EQ(cache()->count(), 0u);

    ASSERT_NE(cache()->addImage("bg-hd.pvr"), nullptr);
    cache()->removeTextureForKey("bg-hd.pvr");
    EXPECT_EQ(cache()->count(), 0u);

    ASSERT_NE(cache()->addPVRImage("bg.pvr"), nullptr);
    cache()->removeTextureForKey("bg.pvr");
    EXPECT_EQ(cache()->count(), 0u);
    cache()->removeTextureForKey(nullptr);
}

} // namespace
