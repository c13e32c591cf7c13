// PVR files, their mipmap levels and the .ccz and .gz wrappers, including files
// that lie about their lengths.
#include "engine/textures/CCTexturePVR.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/textures/CCTextureCache.h"
#include "engine/textures/CCZipInflate.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/textures/TextureFixtures.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

using namespace texturefixtures;

// What unpacking a file image gives.
struct Unpacked {
    bool ok = false;
    // Byte length of each mipmap level, largest level first as the file stores them.
    std::vector<unsigned> levels;
    // Format and alpha are copied even when the file is refused, so they mean something only when
    // ok is true.
    CCTexturePixelFormat format{};
    bool hasAlpha = false;
};

// Runs the parser on bytes in memory, with no director started. The mipmap addresses point into
// `file` itself, so they are checked and their lengths copied while both the bytes and the object
// are alive.
Unpacked unpack(const Bytes& file) {
    CCTexturePVR* pvr = new CCTexturePVR();
    Unpacked result;
    result.ok = pvr->unpackPVRData(file.data(), file.size());
    // Runs for refused files too: a refusal has to report zero mipmaps, which is what leaves
    // `levels` empty.
    for (unsigned i = 0; i < pvr->getNumberOfMipmaps(); ++i) {
        result.levels.push_back(pvr->getMipmap(i).length);
        // Every level lies inside the file.
        EXPECT_GE(pvr->getMipmap(i).address, file.data() + kCCPVRHeaderSize);
        // Equality is allowed, since the last level may end exactly at the file's last byte.
        EXPECT_LE(pvr->getMipmap(i).address + pvr->getMipmap(i).length, file.data() + file.size());
    }
    result.format = pvr->getFormat();
    result.hasAlpha = pvr->getHasAlpha();
    pvr->release();
    return result;
}

// Each payload is exactly the sum of its levels. PVRTC stores 8-byte blocks and a level counts at
// least 2 x 2 of them, so it never takes less than 32 bytes: PVRTC2 at 16 x 16 needs 64, and 8 x
// 8, 4 x 4, 2 x 2 and 1 x 1 take 32 each. In the RGBA4444 chain the 4 x 1 level counts as 4 x 2,
// or 16 bytes; just 14 are left, so it takes them and the chain ends after two levels instead of
// four.
TEST(CCTexturePVRTest, LevelsFollowTheFormatsBlockSizes) {
    const struct {
        const char* name;
        uint32_t w, h, type;
        size_t payload;
        std::vector<unsigned> levels;
        CCTexturePixelFormat format;
    } cases[] = {
        {"PVRTC4 512 without mipmaps", 512, 512, kPVRTC4, 131072, {131072}, kCCTexturePixelFormat_PVRTC4},
        {"PVRTC2 256 full chain",
         256,
         256,
         kPVRTC2,
         16384 + 4096 + 1024 + 256 + 64 + 4 * 32,
         {16384, 4096, 1024, 256, 64, 32, 32, 32, 32},
         kCCTexturePixelFormat_PVRTC2},
        // The last levels of uncompressed files hold only their real pixels.
        {"RGBA8888 4x4 chain", 4, 4, kPVRRGBA8888, 64 + 16 + 4, {64, 16, 4}, kCCTexturePixelFormat_RGBA8888},
        // A level less than 2 pixels high counts 2 rows and takes what is left.
        {"RGBA4444 8x2 chain", 8, 2, kPVRRGBA4444, 32 + 8 + 4 + 2, {32, 14}, kCCTexturePixelFormat_RGBA4444},
        {"RGBA5551", 2, 2, kPVRRGBA5551, 8, {8}, kCCTexturePixelFormat_RGB5A1},
        {"RGB565", 4, 2, kPVRRGB565, 16, {16}, kCCTexturePixelFormat_RGB565},
        {"A8", 4, 4, kPVRA8, 16, {16}, kCCTexturePixelFormat_A8},
        {"I8", 4, 4, kPVRI8, 16, {16}, kCCTexturePixelFormat_I8},
        {"AI88", 2, 2, kPVRAI88, 8, {8}, kCCTexturePixelFormat_AI88},
    };
    for (const auto& c : cases) {
        Unpacked u = unpack(pvrFile(c.w, c.h, c.type, Bytes(c.payload, 0x5A)));
        EXPECT_TRUE(u.ok) << c.name;
        EXPECT_EQ(u.levels, c.levels) << c.name;
        EXPECT_EQ(u.format, c.format) << c.name;
        EXPECT_TRUE(u.hasAlpha) << c.name;
    }
    // The same kind of RGBA8888 file with the last argument 0 reports no alpha: the answer comes
    // from the header, not from the pixel type.
    EXPECT_FALSE(unpack(pvrFile(2, 2, kPVRRGBA8888, Bytes(16), -1, 0)).hasAlpha);
}

// Two kinds of shortage are told apart here: a header that claims more bytes than follow it, and
// an honest header whose data is too small for the picture's pixels, such as 63 bytes for 4 x 4
// RGBA8888, which needs 64.
TEST(CCTexturePVRTest, BadAndLyingFilesAreRefused) {
    const Bytes good = pvrFile(4, 4, kPVRRGBA8888, Bytes(64));
    // The damaged files below are built like this one, so it must load first; otherwise their
    // refusal would prove nothing.
    ASSERT_TRUE(unpack(good).ok);
    // One byte short of the 52-byte PVR header.
    Bytes truncatedHeader(good.begin(), good.begin() + 51);
    // The header still claims 64 bytes of data while 63 follow.
    Bytes truncatedPayload(good.begin(), good.end() - 1);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"header cut short", truncatedHeader},
        {"payload cut short: the header claims more than the file holds", truncatedPayload},
        {"data length beyond the file", pvrFile(4, 4, kPVRRGBA8888, Bytes(64), 0x7FFFFFFF)},
        {"data length of four gigabytes", pvrFile(4, 4, kPVRRGBA8888, Bytes(64), 0xFFFFFFFF)},
        {"level shorter than its pixels", pvrFile(4, 4, kPVRRGBA8888, Bytes(63))},
        {"second level shorter than its pixels", pvrFile(4, 4, kPVRRGBA8888, Bytes(64 + 15))},
        {"compressed level shorter than its blocks", pvrFile(512, 512, kPVRTC4, Bytes(131071))},
        {"no data", pvrFile(4, 4, kPVRRGBA8888, {})},
        {"width 300", pvrFile(300, 4, kPVRRGBA8888, Bytes(300 * 16))},
        {"height 0", pvrFile(4, 0, kPVRRGBA8888, Bytes(64))},
        {"huge width", pvrFile(0x80000000u, 1, kPVRRGBA8888, Bytes(64))},
        {"bad tag", pvrFile(4, 4, kPVRRGBA8888, Bytes(64), -1, 0xFF, 0x21525651)},
        {"unknown pixel type", pvrFile(4, 4, 0x15, Bytes(64))},
        // Mesa reports no BGRA8888 extension the way the engine asks for it.
        {"BGRA8888 without GL support", pvrFile(4, 4, kPVRBGRA8888, Bytes(64))},
        // 1 x 1 A8 levels count 2 x 2 blocks: 4 bytes each, 17 levels of them.
        {"seventeen levels", pvrFile(1, 1, kPVRA8, Bytes(17 * 4))},
    };
    for (const auto& c : cases) {
        Unpacked u = unpack(c.file);
        EXPECT_FALSE(u.ok) << c.name;
        // Levels found before the fault must be dropped as well: with 64 + 15 bytes the first
        // level is whole, yet none may remain.
        EXPECT_TRUE(u.levels.empty()) << c.name;
    }
    // Sixteen levels are still fine.
    EXPECT_TRUE(unpack(pvrFile(1, 1, kPVRA8, Bytes(16 * 4))).ok);
}

// Inflates CCZ bytes; the output or -1.
int inflateCCZ(const Bytes& file, Bytes* out = nullptr) {
    // Starts null so that a failed call can be seen to leave it untouched or reset.
    unsigned char* buffer = nullptr;
    int length = CCZipInflate::inflateCCZData(file.data(), file.size(), &buffer);
    // A length of -1 would make an invalid range, so the output is copied on success alone.
    if (length >= 0 && out)
        out->assign(buffer, buffer + length);
    if (length < 0) {
        EXPECT_EQ(buffer, nullptr);
    }
    // The caller owns the buffer and frees it with free, so the inflater has to allocate it with
    // malloc or its kin. After a failure this frees null, which does nothing.
    std::free(buffer);
    return length;
}

// The arguments of cczWrap after the payload are the version, the compression type and the length
// the header claims. Version 0 is accepted like the default, version 3 is not.
TEST(CCZipInflateTest, CCZHeadersAreChecked) {
    Bytes payload(5000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    Bytes out;
    ASSERT_EQ(inflateCCZ(cczWrap(payload), &out), 5000);
    EXPECT_EQ(out, payload);
    EXPECT_EQ(inflateCCZ(cczWrap(payload, 0)), 5000);

    Bytes damaged = cczWrap(payload);
    // Flips a byte in the middle of the compressed stream; the header stays good.
    damaged[damaged.size() / 2] ^= 0xFF;
    Bytes cut = cczWrap(payload);
    cut.resize(cut.size() - 10);
    Bytes headerOnly = cczWrap(payload);
    // One byte short of the 16-byte CCZ header.
    headerOnly.resize(15);
    Bytes badSignature = cczWrap(payload);
    // Changes the last of the four signature bytes.
    badSignature[3] = '?';
    // The claimed length must match the 5000 real bytes exactly: 6000 and 4000 both fail.
    // 0xFFFFFFF0 would not even fit the int that is returned, and 0 is refused rather than giving
    // an empty result.
    const struct {
        const char* name;
        Bytes file;
    } refused[] = {
        {"version 3", cczWrap(payload, 3)},
        {"compression type 1", cczWrap(payload, 2, 1)},
        {"bad signature", badSignature},
        {"damaged stream", damaged},
        {"truncated stream", cut},
        {"shorter than the header", headerOnly},
        {"header claims more than the stream holds", cczWrap(payload, 2, 0, 6000)},
        {"header claims less than the stream holds", cczWrap(payload, 2, 0, 4000)},
        {"header claims an absurd length", cczWrap(payload, 2, 0, 0xFFFFFFF0)},
        {"header claims nothing", cczWrap(payload, 2, 0, 0)},
    };
    for (const auto& c : refused)
        EXPECT_EQ(inflateCCZ(c.file), -1) << c.name;
}

class CCZipInflateFileTest : public ::testing::Test {
protected:
    // Returns the inflated length or -1. The buffer is freed here on both paths, so callers see
    // the bytes through `out`.
    int inflateGZip(const std::string& name, Bytes* out = nullptr) {
        unsigned char* buffer = nullptr;
        int length = CCZipInflate::inflateGZipFile(folders.bundle(name).c_str(), &buffer);
        if (length >= 0 && out)
            out->assign(buffer, buffer + length);
        std::free(buffer);
        return length;
    }
    testfiles::GameFolders folders;
};

TEST_F(CCZipInflateFileTest, GZipFilesOfAnySizeAndDamagedOnes) {
    // 600 KiB grows the first 512 KiB buffer once.
    Bytes big(600 * 1024);
    // The shifted term changes the pattern every 512 bytes, so neighbouring blocks differ: byte 0
    // is 0, byte 512 is 1.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>((i * 31) ^ (i >> 9));
    writeFileBytes(folders.bundle("big.gz"), gzipWrap(big));
    Bytes out;
    ASSERT_EQ(inflateGZip("big.gz", &out), 600 * 1024);
    EXPECT_EQ(out, big);

    // Exactly the first buffer's size: the read after it finds the end.
    Bytes exact(512 * 1024, 7);
    writeFileBytes(folders.bundle("exact.gz"), gzipWrap(exact));
    EXPECT_EQ(inflateGZip("exact.gz"), 512 * 1024);

    Bytes cut = gzipWrap(big);
    cut.resize(cut.size() / 2);
    writeFileBytes(folders.bundle("cut.gz"), cut);
    Bytes badChecksum = gzipWrap(Bytes(100, 1));
    // A gzip file ends with a 4-byte CRC and a 4-byte length. The sixth byte from the end is in
    // the CRC, so the data and the length stay right and the checksum alone gives the damage away.
    badChecksum[badChecksum.size() - 6] ^= 0xFF;
    writeFileBytes(folders.bundle("checksum.gz"), badChecksum);
    // No gzip magic at the start. zlib's gzread passes such a file through unchanged, so an
    // inflater built on it has to notice this itself.
    writeFileBytes(folders.bundle("plain.gz"), Bytes(100, 'x'));
    // An empty file is a failure, not a result of length 0.
    writeFileBytes(folders.bundle("empty.gz"), {});
    for (const char* name : {"cut.gz", "checksum.gz", "plain.gz", "empty.gz", "missing.gz"})
        EXPECT_EQ(inflateGZip(name), -1) << name;

    unsigned char* buffer = nullptr;
    EXPECT_EQ(CCZipInflate::inflateCCZFile(folders.bundle("missing.ccz").c_str(), &buffer), -1);
    EXPECT_EQ(buffer, nullptr);
}

// Needs the director's GL context, because loading through the cache uploads the textures.
class CCTexturePVRGLTest : public HeadlessDirectorTest {
protected:
    testfiles::GameFolders folders;
};

TEST_F(CCTexturePVRGLTest, PlainCCZAndGZipFilesLoadWithTheirMipmaps) {
    ASSERT_TRUE(start(8, 8));
    const Bytes rgba = pvrFile(8, 4, kPVRRGBA8888, rgbaMipChain(8, 4, {0xFF0000FF, 0x00FF00FF}));
    Bytes rgba4444(8 * 8 * 2, 0xF0);
    const Bytes small = pvrFile(8, 8, kPVRRGBA4444, rgba4444);
    writeFileBytes(folders.bundle("plain.pvr"), rgba);
    writeFileBytes(folders.bundle("wrapped.pvr.ccz"), cczWrap(rgba));
    // Capitals show that the extension is matched without regard to case.
    writeFileBytes(folders.bundle("WRAPPED.PVR.GZ"), gzipWrap(rgba));
    writeFileBytes(folders.bundle("small.pvr.gz"), gzipWrap(small));

    for (const char* name : {"plain.pvr", "wrapped.pvr.ccz", "WRAPPED.PVR.GZ"}) {
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_NE(texture->getName(), 0u) << name;
        EXPECT_EQ(texture->getPixelsWide(), 8u) << name;
        EXPECT_EQ(texture->getPixelsHigh(), 4u) << name;
        EXPECT_EQ(texture->getContentSizeInPixels().width, 8.f) << name;
        EXPECT_EQ(texture->getMaxS(), 1.f) << name;
        EXPECT_EQ(texture->getPixelFormat(), kCCTexturePixelFormat_RGBA8888) << name;
        EXPECT_FALSE(texture->getHasPremultipliedAlpha()) << name;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("small.pvr.gz");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), kCCTexturePixelFormat_RGBA4444);
    // Three of the files hold the same picture but have different names, so each has its own
    // entry.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 4u);
}

TEST_F(CCTexturePVRGLTest, FilesThisGLCannotLoadFailCleanly) {
    ASSERT_TRUE(start(8, 8));
    // No PVRTC extension in Mesa: the upload refuses the file.
    writeFileBytes(folders.bundle("sheet.pvr.ccz"), cczWrap(pvrFile(512, 512, kPVRTC4, Bytes(131072, 0x33))));
    // Claims 64 * 64 * 4 = 16384 bytes and carries 100.
    writeFileBytes(folders.bundle("lying.pvr"), pvrFile(64, 64, kPVRRGBA8888, Bytes(100), 64 * 64 * 4));
    // The PVR inside is sound at 52 + 64 = 116 bytes; the wrapper's claim of 500 is what fails.
    writeFileBytes(folders.bundle("lying.pvr.ccz"),
                   cczWrap(pvrFile(4, 4, kPVRRGBA8888, Bytes(64)), 2, 0, 500));
    for (const char* name : {"sheet.pvr.ccz", "lying.pvr", "lying.pvr.ccz", "missing.pvr.gz"})
        EXPECT_EQ(CCTextureCache::sharedTextureCache()->addImage(name), nullptr) << name;
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);

    CCTexturePVR* pvr = new CCTexturePVR();
    // This file unwraps and parses, so the failure comes as late as the upload. The object must
    // not release itself on that path, or the release below would be one too many.
    EXPECT_FALSE(pvr->initWithContentsOfFile(folders.bundle("sheet.pvr.ccz").c_str()));
    EXPECT_EQ(pvr->retainCount(), 1u); // still the caller's to release
    pvr->release();
}

} // namespace
