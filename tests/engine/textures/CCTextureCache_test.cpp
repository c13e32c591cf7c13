// The texture cache: one texture per file, keyed without "-hd", and the rules
// for dropping textures.
#include "engine/textures/CCTextureCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCDownloadedResources.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/textures/TextureFixtures.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/LogCapture.h"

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

// A downloaded picture that cannot be loaded (cut short, too many pixels for
// a picture, empty, a PVR cut short) gives way to the bundle's, is set aside
// with one error line, and is not tried again.
TEST_F(CCTextureCacheGLTest, ADamagedDownloadedPictureGivesWayToTheBundles) {
    ASSERT_TRUE(start(8, 8));
    using namespace texturefixtures;
    namespace fs = std::filesystem;
    texturefixtures::writeSolidPNG(folders.bundle("bg.png"), 4, 4, 0xFF0000FF);
    writeFileBytes(folders.bundle("bg.pvr"), pvrFile(4, 4, kPVRRGBA8888, Bytes(4 * 4 * 4, 0xFF)));
    texturefixtures::writeSolidPNG(folders.root + "/picture.png", 8, 8, 0x00FF00FF);
    const std::string picture = testfiles::readFile(folders.root + "/picture.png");
    const Bytes pvr = pvrFile(8, 8, kPVRRGBA8888, Bytes(8 * 8 * 4, 0x80));
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a PNG cut short", "bg.png", picture.substr(0, picture.size() / 2)},
        {"a PNG of more pixels than a picture may have", "bg.png",
         testfiles::encodePNG(4096, 1100, PNG_COLOR_TYPE_GRAY, 1, std::vector<unsigned char>(512 * 1100, 0))},
        {"an empty file", "bg.png", ""},
        {"a PVR cut short", "bg.pvr", std::string(pvr.begin(), pvr.begin() + 60)},
    };
    const std::string downloads = CCDownloadedResources::folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache()->removeAllTextures();
        testfiles::writeFile(downloads + c.name, c.bytes);
        LogCapture log;
        CCTexture2D* texture = cache()->addImage((downloads + c.name).c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getContentSizeInPixels().width, 4.f) << "the bundle's picture";
        EXPECT_EQ(texture, cache()->textureForKey(folders.bundle(c.name).c_str()));
        EXPECT_EQ(log.count(CCLogLevel::Error, std::string("downloaded resource ") + c.name), 1u)
            << log.text();
        EXPECT_FALSE(fs::exists(downloads + c.name));
        EXPECT_TRUE(fs::exists(CCDownloadedResources::setAsideFolder() + c.name));
        // A caller still holding the downloaded path gets the bundle's quietly.
        log.clear();
        EXPECT_EQ(cache()->addImage((downloads + c.name).c_str()), texture);
        EXPECT_EQ(log.count(CCLogLevel::Error), 0u) << log.text();
    }

    // A whole download wins.
    cache()->removeAllTextures();
    testfiles::writeFile(downloads + "bg.png", picture);
    CCTexture2D* downloaded = cache()->addImage((downloads + "bg.png").c_str());
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ(downloaded->getContentSizeInPixels().width, 8.f);
}

// What is at a download's name and is no regular file is never followed nor
// waited on: a link to a picture outside, a FIFO (whose open would wait for a
// writer for ever; the test program's time limit catches a hang), a link to a
// FIFO. Each is set aside, named once, and the bundle's picture used.
TEST_F(CCTextureCacheGLTest, ADownloadThatIsNoRegularFileIsSetAsideUnread) {
    ASSERT_TRUE(start(8, 8));
    namespace fs = std::filesystem;
    texturefixtures::writeSolidPNG(folders.bundle("bg.png"), 4, 4, 0xFF0000FF);
    const std::string outside = folders.root + "/outside.png";
    texturefixtures::writeSolidPNG(outside, 8, 8, 0x00FF00FF);
    const std::string fifo = folders.root + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string downloads = CCDownloadedResources::folder();
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a link to a picture outside", "bg.png",
         [&](const std::string& at) { fs::create_symlink(outside, at); }, "is a link"},
        {"a FIFO", "bg.png", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is no regular file"},
        {"a link to a FIFO", "bg.png", [&](const std::string& at) { fs::create_symlink(fifo, at); },
         "is a link"},
        {"a folder", "bg.png", [](const std::string& at) { fs::create_directory(at); }, "is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache()->removeAllTextures();
        fs::remove_all(CCDownloadedResources::setAsideFolder());
        fs::create_directories(downloads);
        c.make(downloads + c.name);
        LogCapture log;
        CCTexture2D* texture = cache()->addImage((downloads + c.name).c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, cache()->textureForKey(folders.bundle(c.name).c_str())) << "the bundle's picture";
        EXPECT_EQ(log.count(CCLogLevel::Error, std::string("downloaded resource ") + c.name + " " + c.why),
                  1u)
            << log.text();
        EXPECT_EQ(fs::symlink_status(downloads + c.name).type(), fs::file_type::not_found);
        EXPECT_NE(fs::symlink_status(CCDownloadedResources::setAsideFolder() + c.name).type(),
                  fs::file_type::not_found);
    }
    EXPECT_TRUE(fs::is_regular_file(outside)) << "what a link points at stays";
}

} // namespace
