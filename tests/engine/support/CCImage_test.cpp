/*
 * Decodes PNG, JPG and raw pixel data through CCImage and compares size, flags and pixels with
 * values worked out by hand. Most pictures are built in memory by the encoders in testfiles; the
 * helpers here add PNG files whose header claims a size the data does not back. A CCImage can be
 * loaded again and again, and a failed load must drop the picture it held before, so several tests
 * fill the image first and then make it fail. Only the last test goes through files and the
 * content scale.
 */
#include "engine/support/CCImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/support/CCContentScale.h"
#include "tests/engine/JPEGFileBytes.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

using Pixels = std::vector<unsigned char>;
using testfiles::encodeJPEG;

// Reads four bytes a pixel, so a 2 x 1 image gives 8. An image without data gives an empty vector,
// which makes a failed load compare unequal instead of reading through null.
Pixels pixelsOf(CCImage& image) {
    const unsigned char* data = image.getData();
    return data ? Pixels(data, data + image.getWidth() * image.getHeight() * 4) : Pixels();
}

// The bits per component are those of the file, not of the decoded pixels: a 16-bit picture
// reports 16 although its expected pixels are bytes.
struct PNGCase {
    const char* name;
    std::string bytes;
    int bitsPerComponent;
    Pixels expected; // premultiplied RGBA of the two pixels
};

// Every PNG colour type becomes 4 premultiplied bytes a pixel, as textures read.
TEST(CCImageTest, EveryPNGColourTypeDecodesToPremultipliedRGBA) {
    using testfiles::encodePNG;
    // Premultiplying scales a colour by alpha / 255: 200 at alpha 128 gives 100.4, stored as 100,
    // and at alpha 0 every colour becomes 0. In the 1-bit case 0x80 holds the bits 1 and 0, so
    // white and then black. In the 4-bit palette case 0x01 holds the indices 0 and 1,
    // half-transparent red and then opaque green. The 16-bit sample 0x8080 comes down to 128.
    const PNGCase cases[] = {
        {"RGBA",
         encodePNG(2, 1, PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 128, 10, 20, 30, 255}),
         8,
         {100, 50, 25, 128, 10, 20, 30, 255}},
        {"RGB",
         encodePNG(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0}),
         8,
         {1, 2, 3, 255, 250, 128, 0, 255}},
        {"grey", encodePNG(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}), 8, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey 1-bit",
         encodePNG(2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}),
         1,
         {255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey+alpha",
         encodePNG(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128, 50, 0}),
         8,
         {100, 100, 100, 128, 0, 0, 0, 0}},
        {"paletted 4-bit with transparency",
         encodePNG(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01}, {{255, 0, 0}, {0, 255, 0}}, {128, 255}),
         4,
         {128, 0, 0, 128, 0, 255, 0, 255}},
        {"RGB 16-bit",
         encodePNG(2, 1, PNG_COLOR_TYPE_RGB, 16, {0xff, 0xff, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0xff, 0xff}),
         16,
         {255, 128, 0, 255, 0, 0, 255, 255}},
    };
    for (const PNGCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCImage image;
        ASSERT_TRUE(
            image.initWithImageData(c.bytes.data(), static_cast<long>(c.bytes.size()), CCImage::kFmtPng));
        EXPECT_EQ(image.getWidth(), 2);
        EXPECT_EQ(image.getHeight(), 1);
        EXPECT_EQ(image.getBitsPerComponent(), c.bitsPerComponent);
        // True for RGB and grey files as well, since the decoded pixels carry an alpha byte of 255
        // even where the file had none.
        EXPECT_TRUE(image.hasAlpha());
        EXPECT_TRUE(image.isPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(image), c.expected);
    }
}

TEST(CCImageTest, JPGDecodesToOpaqueRGBAWhateverTheFormatCodeSays) {
    struct Case {
        const char* name;
        int components;
        Pixels sample;
        Pixels expected;
    };
    const Case cases[] = {
        {"colour", 3, {200, 100, 50}, {200, 100, 50, 255}},
        {"grey", 1, {77}, {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels samples;
        for (int i = 0; i < 16 * 8; ++i)
            samples.insert(samples.end(), c.sample.begin(), c.sample.end());
        std::string bytes = encodeJPEG(16, 8, c.components, samples);
        CCImage image;
        // The PNG code is passed on purpose with JPG bytes: the decoder has to go by the bytes and
        // not by the caller's word.
        ASSERT_TRUE(image.initWithImageData(bytes.data(), static_cast<long>(bytes.size()), CCImage::kFmtPng));
        ASSERT_EQ(image.getWidth(), 16);
        ASSERT_EQ(image.getHeight(), 8);
        EXPECT_EQ(image.getBitsPerComponent(), 8);
        EXPECT_TRUE(image.hasAlpha());
        EXPECT_TRUE(image.isPremultipliedAlpha());
        Pixels pixels = pixelsOf(image);
        // JPG is lossy, so each byte may be off by 2. The picture is one flat colour, which keeps
        // the loss that small and lets i % 4 pick the expected channel for every pixel.
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_NEAR(pixels[i], c.expected[i % 4], 2) << "byte " << i;
    }
}

// The bytes of a PNG chunk with its length and a correct CRC.
std::string chunk(const char* type, const std::string& data) {
    std::string out;
    // PNG stores its numbers with the highest byte first, whatever the machine's own order.
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xff);
    };
    // The length counts the data alone, while the checksum below covers the type and the data, so
    // the two are taken from different strings.
    put32(static_cast<uint32_t>(data.size()));
    std::string body = std::string(type) + data;
    out += body;
    put32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return out;
}

// Framing and checksums are correct, so the file is not turned away for those before its size is
// seen. At four bytes a pixel 100000 x 10 needs only 4,000,000 bytes, but 60000 x 60000 needs
// 14,400,000,000, more than 32 bits can count.
std::string pngClaiming(uint32_t width, uint32_t height) {
    std::string ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += static_cast<char>((v >> shift) & 0xff);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "x") + chunk("IEND", "");
}

// Broken files are a logged error and an empty image, never a crash or a
// picture padded out with made-up pixels.
TEST(CCImageTest, BrokenPictureBytesFailAndLeaveTheImageEmpty) {
    Pixels grey(64 * 64 * 3, 90);
    std::string png = testfiles::encodePNG(64, 64, PNG_COLOR_TYPE_RGB, 8, grey);
    std::string jpg = encodeJPEG(64, 64, 3, grey);
    std::string badCRC = png;
    badCRC[40] ^= 0x55; // inside the image data
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last data chunk's
    // checksum and 4 bytes of its data. The last JPG cut takes the 2-byte end marker and 40 bytes
    // before it.
    const std::pair<const char*, std::string> cases[] = {
        {"not a picture", "hello, world"},
        {"PNG signature only", png.substr(0, 8)},
        {"PNG cut in half", png.substr(0, png.size() / 2)},
        {"PNG cut inside its last data chunk", png.substr(0, png.size() - 20)},
        {"PNG with a damaged chunk", badCRC},
        {"PNG claiming 100000 x 10", pngClaiming(100000, 10)},
        {"PNG claiming 60000 x 60000", pngClaiming(60000, 60000)},
        {"JPG start marker only", jpg.substr(0, 2)},
        {"JPG cut in half", jpg.substr(0, jpg.size() / 2)},
        {"JPG cut before its end marker", jpg.substr(0, jpg.size() - 2 - 40)},
        {"JPG with garbage after the start", std::string("\xff\xd8", 2) + std::string(300, '\x42')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CCImage image;
        ASSERT_TRUE(image.initWithImageData(png.data(), static_cast<long>(png.size()))); // starts out full
        // Starts after the good load, so the errors counted below can only come from the broken
        // bytes.
        LogCapture log;
        EXPECT_FALSE(image.initWithImageData(bytes.data(), static_cast<long>(bytes.size())));
        EXPECT_GT(log.count(CCLogLevel::Error), 0u) << log.text();
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
    }
    CCImage image;
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(png.data(), 0));
}

TEST(CCImageTest, RawPixelsAreCopiedAsGivenAndNeverReadPastTheirSize) {
    const Pixels raw = {1, 2, 3, 4, 5, 6, 7, 8};
    CCImage image;
    ASSERT_TRUE(image.initWithImageData(raw.data(), 8, CCImage::kFmtRawData, 2, 1, 8));
    EXPECT_EQ(pixelsOf(image), raw);
    EXPECT_TRUE(image.hasAlpha());
    // Raw bytes are copied without scaling, so the image must not claim that its colours are
    // already multiplied by alpha.
    EXPECT_FALSE(image.isPremultipliedAlpha());
    EXPECT_EQ(image.getBitsPerComponent(), 8);

    EXPECT_FALSE(image.initWithImageData(raw.data(), 8, CCImage::kFmtRawData, 0, 1, 8));
    EXPECT_FALSE(image.initWithImageData(raw.data(), 8, CCImage::kFmtRawData, 2, 0, 8));
    EXPECT_FALSE(image.initWithImageData(raw.data(), 8, CCImage::kFmtRawData, 3, 1, 8)); // needs 12 bytes
    // The good 2 x 1 picture loaded above is gone as well, not just the refused ones.
    EXPECT_EQ(image.getData(), nullptr);
}

TEST(CCImageTest, ImageFilesAreFoundInTheBundle) {
    testfiles::GameFolders folders;
    testfiles::writeFile(folders.bundle("ui/dot.png"),
                         testfiles::encodePNG(1, 1, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7}));
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile("ui/dot.png"));
    EXPECT_EQ(pixelsOf(image), (Pixels{9, 8, 7, 255}));
    ASSERT_TRUE(image.initWithImageFile(folders.bundle("ui/dot.png").c_str()));
    EXPECT_FALSE(image.initWithImageFile("ui/missing.png"));

    // At content scale 2 the "-hd" picture beside it is the one decoded.
    testfiles::writeFile(folders.bundle("ui/dot-hd.png"),
                         testfiles::encodePNG(2, 2, PNG_COLOR_TYPE_RGB, 8, Pixels(12, 5)));
    // The scale is static and this test has no fixture to reset it. The check between the two
    // calls is an EXPECT, which carries on after a failure, so the reset always follows.
    CCContentScale::setFactor(2);
    EXPECT_TRUE(image.initWithImageFile("ui/dot.png"));
    CCContentScale::setFactor(1);
    // The plain dot.png is 1 x 1, so a width of 2 can only come from the hd file.
    EXPECT_EQ(image.getWidth(), 2);
    testfiles::writeFile(folders.bundle("empty.png"), "");
    EXPECT_FALSE(image.initWithImageFile("empty.png"));
    EXPECT_EQ(image.getData(), nullptr);
}

} // namespace
