// Texture sizes, 16-bit conversions and uploads from images, raw data and text.
#include "engine/textures/CCTexture2D.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/director/CCConfiguration.h"
#include "engine/support/CCImage.h"
#include "tests/engine/PNGFileBytes.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// Checks how pictures, text and PNG bytes become GL textures. The size and 16-bit conversion
// helpers are tested as plain functions; the other tests start the headless director first, make a
// texture, draw it with one texel per pixel and compare the pixels read back. Sizes and
// coordinates refer to the picture padded to powers of two, while glS and glT translate them to
// the smaller texture GL really holds. The default pixel format is shared by textures made later,
// so a test that changes it must put it back. Textures are made with new and released by the test.
const bool kTestFonts = (testfiles::useTestFonts(), true);

TEST(CCTexture2DTest, NextPowerOfTwo) {
    // Zero stays zero and a power of two maps to itself. Above 0x80000000 the next power would be
    // 2 to the 32nd, which doesn't fit in 32 bits, so the result is 0.
    const struct {
        uint32_t in, out;
    } cases[] = {{0, 0},          {1, 1},     {2, 2},       {3, 4},       {64, 64},
                 {65, 128},       {100, 128}, {1025, 2048}, {2048, 2048}, {0x80000000u, 0x80000000u},
                 {0x80000001u, 0}};
    for (auto c : cases)
        EXPECT_EQ(ccNextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(CCTexture2DTest, SixteenBitConversions) {
    // Channels lose their low bits without rounding. In RGBA4444 the bytes 12 34 56 78 keep their
    // high digits, 0x1357, and an alpha of 0x0F becomes 0. In RGB5A1 alpha is the lowest bit, set
    // from 0x80 up; red 0x08 gives 0x0800, blue 0x08 gives 0x0002, and with alpha the sum is
    // 0x0803.
    const struct {
        uint8_t rgba[4];
        CCTexturePixelFormat format;
        uint16_t out;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, kCCTexturePixelFormat_RGB565, 0xFFFF},
        {{0xFF, 0x00, 0x00, 0x00}, kCCTexturePixelFormat_RGB565, 0xF800},
        {{0x00, 0xFF, 0x00, 0x00}, kCCTexturePixelFormat_RGB565, 0x07E0},
        {{0x00, 0x00, 0xFF, 0x00}, kCCTexturePixelFormat_RGB565, 0x001F},
        {{0x87, 0x43, 0x21, 0x00},
         kCCTexturePixelFormat_RGB565,
         (0x87 >> 3) << 11 | (0x43 >> 2) << 5 | 0x21 >> 3},
        {{0x12, 0x34, 0x56, 0x78}, kCCTexturePixelFormat_RGBA4444, 0x1357},
        {{0xFF, 0x00, 0x00, 0x0F}, kCCTexturePixelFormat_RGBA4444, 0xF000},
        {{0xFF, 0xFF, 0xFF, 0x80}, kCCTexturePixelFormat_RGB5A1, 0xFFFF},
        {{0xFF, 0xFF, 0xFF, 0x7F}, kCCTexturePixelFormat_RGB5A1, 0xFFFE},
        {{0x00, 0xF8, 0x00, 0x00}, kCCTexturePixelFormat_RGB5A1, 0x07C0},
        {{0x08, 0x00, 0x08, 0xFF}, kCCTexturePixelFormat_RGB5A1, 0x0803},
    };
    for (const auto& c : cases) {
        uint16_t out = 0;
        ASSERT_TRUE(ccConvertRGBA8888To16(c.rgba, 1, c.format, &out));
        EXPECT_EQ(out, c.out) << "format " << c.format << " from " << int(c.rgba[0]) << "," << int(c.rgba[1])
                              << "," << int(c.rgba[2]) << "," << int(c.rgba[3]);
    }
    uint16_t out = 0;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // A8 is no 16-bit target, so the conversion reports failure instead of picking a layout.
    EXPECT_FALSE(ccConvertRGBA8888To16(pixel, 1, kCCTexturePixelFormat_A8, &out));
}

// An image of w x h raw RGBA pixels, all of one colour.
CCImage* solidImage(CCImage* image, int w, int h, uint32_t rgba) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    // The shift takes the bytes from the top down: 0x00FF00FF is written as 00, FF, 00, FF, in the
    // order red, green, blue, alpha.
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            pixels[i + c] = static_cast<unsigned char>(rgba >> (24 - 8 * c));
    EXPECT_TRUE(image->initWithImageData(pixels.data(), long(pixels.size()), CCImage::kFmtRawData, w, h));
    return image;
}

class CCTexture2DGLTest : public HeadlessDirectorTest {
protected:
    // Draws the whole texture (coordinates 0..1) over the w x h pixels at the
    // origin, without blending.
    CCFramePixels drawTexture(CCTexture2D* texture, float w, float h) {
        glClear(GL_COLOR_BUFFER_BIT);
        // With blending on, transparent texels would let the background through; off, their stored
        // value reaches the frame, and padding can be checked as 0x00000000.
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Without a colour array the white set below applies to the whole quad and leaves the
        // texels unchanged.
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        // Nearest filtering gives each pixel one texel, with no mixing between neighbours that
        // would spoil exact comparisons.
        texture->setAliasTexParameters();
        // Row 0 of the picture is its top: t = 0 goes at the top of the quad.
        const GLfloat vertices[] = {0, h, 0, 0, w, h, w, 0};
        // 0 to 1 spans the padded sides, not the GL texture's. For a picture 100 wide, padded to
        // 128 and stored 101 wide, glS(0.78125) is 100/101, so glS(1) lies beyond the stored
        // columns, where transparent padding is still expected.
        const float s0 = texture->glS(0), s1 = texture->glS(1), t0 = texture->glT(0), t1 = texture->glT(1);
        // Same corner order as the vertices: top left, bottom left, top right, bottom right.
        const GLfloat coords[] = {s0, t0, s0, t1, s1, t0, s1, t1};
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glEnable(GL_BLEND);
        CCFramePixels frame;
        EXPECT_TRUE(view->readPixels(&frame));
        return frame;
    }
};

// A picture keeps its power-of-two sizes and coordinates; the GL texture
// under them holds only what filtering inside the picture reaches.
TEST_F(CCTexture2DGLTest, ImagesArePaddedToPowersOfTwoWithThePictureAtTheTopLeft) {
    ASSERT_TRUE(start(128, 64));
    // The greatest coordinates are picture over padded side: 100 / 128 is 0.78125, 60 / 64 is
    // 0.9375. The GL side is the picture plus one, capped at the padded side: 100 gives 101, 3
    // gives 4, while 1 and 64 are powers of two already and get no extra pixel.
    const struct {
        int w, h;
        unsigned wide, high;
        float maxS, maxT;
        // Sides of the GL texture: the picture and one transparent padding
        // pixel, where that is less than the padded side.
        unsigned glWide, glHigh;
    } cases[] = {{100, 60, 128, 64, 0.78125f, 0.9375f, 101, 61},
                 {64, 64, 64, 64, 1.f, 1.f, 64, 64},
                 {1, 3, 1, 4, 1.f, 0.75f, 1, 4}};
    for (const auto& c : cases) {
        CCImage image;
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithImage(solidImage(&image, c.w, c.h, 0xFF0000FF)));
        EXPECT_EQ(texture->getPixelsWide(), c.wide);
        EXPECT_EQ(texture->getPixelsHigh(), c.high);
        EXPECT_FLOAT_EQ(texture->getMaxS(), c.maxS);
        EXPECT_FLOAT_EQ(texture->getMaxT(), c.maxT);
        EXPECT_EQ(texture->getContentSizeInPixels().width, float(c.w));
        EXPECT_EQ(texture->getContentSizeInPixels().height, float(c.h));
        EXPECT_EQ(texture->getPixelFormat(), kCCTexturePixelFormat_RGBA8888);
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_FLOAT_EQ(texture->glS(texture->getMaxS()) * float(c.glWide), float(c.w));
        EXPECT_FLOAT_EQ(texture->glT(texture->getMaxT()) * float(c.glHigh), float(c.h));
        EXPECT_FLOAT_EQ(texture->glS(0), 0.f);
        texture->release();
    }

    // The 100 x 60 picture fills the first columns and rows; the padding is
    // transparent black.
    CCImage image;
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithImage(solidImage(&image, 100, 60, 0x00FF00FF)));
    // The quad has the padded size, so pixel (x, y) is texel (x, y): 99 and 59 are the picture's
    // last column and row, 100 and 60 the first of the padding.
    CCFramePixels frame = drawTexture(texture, 128, 64);
    EXPECT_EQ(frame.pixelAt(0, 0), 0x00FF00FFu);
    EXPECT_EQ(frame.pixelAt(99, 59), 0x00FF00FFu);
    EXPECT_EQ(frame.pixelAt(100, 0), 0x00000000u);
    EXPECT_EQ(frame.pixelAt(0, 60), 0x00000000u);
    texture->release();
}

TEST_F(CCTexture2DGLTest, SixteenBitFormatsUploadTheConvertedPixels) {
    ASSERT_TRUE(start(4, 4));
    // Green 0x80 keeps 32 of 63 in six bits, which widens to 130, or 0x82. The digits of
    // 0x336699FF come in equal pairs, so four bits a channel hold it exactly.
    const struct {
        CCTexturePixelFormat format;
        uint32_t in, drawn;
    } cases[] = {
        {kCCTexturePixelFormat_RGB565, 0xFF8000FF, 0xFF8200FF}, // 6 bits of green: 0x80 -> 0x82
        {kCCTexturePixelFormat_RGBA4444, 0x336699FF, 0x336699FF},
        {kCCTexturePixelFormat_RGB5A1, 0xFF00FF40, 0xFF00FF00}, // alpha below half -> 0
        {kCCTexturePixelFormat_A8, 0x123456FF, 0x123456FF},     // kept as RGBA8888
    };
    for (const auto& c : cases) {
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCImage image;
        CCTexture2D* texture = new CCTexture2D();
        // EXPECT, not ASSERT: an early return here would skip the reset on the next line and leave
        // later textures with this format.
        EXPECT_TRUE(texture->initWithImage(solidImage(&image, 4, 4, c.in)));
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA8888);
        EXPECT_EQ(texture->getPixelFormat(),
                  c.format == kCCTexturePixelFormat_A8 ? kCCTexturePixelFormat_RGBA8888 : c.format);
        CCFramePixels frame = drawTexture(texture, 4, 4);
        EXPECT_EQ(frame.pixelAt(1, 1), c.drawn) << "format " << c.format;
        texture->release();
    }
}

TEST_F(CCTexture2DGLTest, APictureBeyondTheMaximumTextureSizeIsRefused) {
    ASSERT_TRUE(start(4, 4));
    const int maxSize = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    CCImage image;
    CCTexture2D* texture = new CCTexture2D();
    // One pixel too wide but only one high, so the image stays small however large the driver's
    // limit is.
    EXPECT_FALSE(texture->initWithImage(solidImage(&image, maxSize + 1, 1, 0xFFFFFFFF)));
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_FALSE(texture->initWithImage(nullptr));
    texture->release();
}

TEST_F(CCTexture2DGLTest, TextTexturesFromTheRasteriser) {
    ASSERT_TRUE(start(4, 4, 2.f));
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithString("Score 12", "Helvetica", 24, 0));
    const CCSize pixels = texture->getContentSizeInPixels();
    EXPECT_GT(pixels.width, 24.f);
    EXPECT_GE(pixels.height, 24.f);
    EXPECT_EQ(texture->getPixelsWide(), ccNextPowerOfTwo(unsigned(pixels.width)));
    EXPECT_TRUE(texture->getHasPremultipliedAlpha());
    // Points are pixels over the content scale.
    EXPECT_FLOAT_EQ(texture->getContentSize().width, pixels.width / 2);
    texture->release();

    // A box gives the texture the box's size.
    texture = new CCTexture2D();
    // The box is in pixels: at content scale 2 it still gives 50 x 30 pixels, padded to 64 across.
    ASSERT_TRUE(texture->initWithString("Ok", CCSize(50, 30), 0, "Helvetica", 20, 0));
    EXPECT_EQ(texture->getContentSizeInPixels().width, 50.f);
    EXPECT_EQ(texture->getContentSizeInPixels().height, 30.f);
    EXPECT_EQ(texture->getPixelsWide(), 64u);
    texture->release();

    // An empty text makes a texture without width that draws nothing.
    texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithString("", "Helvetica", 24, 0));
    EXPECT_EQ(texture->getPixelsWide(), 0u);
    // Picture width over padded width would be 0 / 0 here; the coordinate must come out as 0, not
    // as NaN.
    EXPECT_EQ(texture->getMaxS(), 0.f);
    texture->release();
}

// PNG bytes put up a few rows at a time give the texture a padded whole
// upload gives: the picture's pixels, transparent padding (also in a strip
// whose last rows are below the picture), the same sizes. Strips of 5 texture
// rows leave a short last one.
TEST_F(CCTexture2DGLTest, PNGStripsUploadWhatAWholeUploadDoes) {
    ASSERT_TRUE(start(64, 32));
    auto pattern = [](unsigned w, unsigned h, int channels) {
        std::vector<unsigned char> out(size_t(w) * h * channels);
        // The first term alone repeats after 256 bytes, exactly one row of the 64 x 32 RGBA
        // picture, so misplaced rows would look right. Adding i / 7 makes neighbouring rows
        // differ.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<unsigned char>(i * 37 + i / 7);
        return out;
    };
    const struct {
        const char* name;
        std::string png;
        // Padded width times four bytes times rows: 64 * 4 * 5 is 1280 bytes for five rows. The
        // RGB case counts four bytes a pixel too.
        size_t stripBytes;
    } cases[] = {
        {"RGBA 37 x 23, 5 rows a strip",
         testfiles::encodePNG(37, 23, PNG_COLOR_TYPE_RGBA, 8, pattern(37, 23, 4)), 64 * 4 * 5},
        {"RGB 5 x 9, 3 rows a strip", testfiles::encodePNG(5, 9, PNG_COLOR_TYPE_RGB, 8, pattern(5, 9, 3)),
         8 * 4 * 3},
        {"RGBA 64 x 32, one strip", testfiles::encodePNG(64, 32, PNG_COLOR_TYPE_RGBA, 8, pattern(64, 32, 4)),
         CCTexture2D::kPNGStripBytes},
        {"grey 7 x 3, decoded whole", testfiles::encodePNG(7, 3, PNG_COLOR_TYPE_GRAY, 8, pattern(7, 3, 1)),
         32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.png.data());
        CCImage image;
        ASSERT_TRUE(image.initWithImageData(bytes, long(c.png.size())));
        CCTexture2D* whole = new CCTexture2D();
        ASSERT_TRUE(whole->initWithImage(&image));
        CCTexture2D* strips = new CCTexture2D();
        ASSERT_TRUE(strips->initWithPNGData(bytes, c.png.size(), c.stripBytes));
        EXPECT_EQ(strips->getPixelsWide(), whole->getPixelsWide());
        EXPECT_EQ(strips->getPixelsHigh(), whole->getPixelsHigh());
        EXPECT_EQ(strips->getContentSizeInPixels().width, whole->getContentSizeInPixels().width);
        EXPECT_EQ(strips->getContentSizeInPixels().height, whole->getContentSizeInPixels().height);
        EXPECT_FLOAT_EQ(strips->getMaxT(), whole->getMaxT());
        EXPECT_TRUE(strips->getHasPremultipliedAlpha());
        // Padded sides, so the comparison covers the padding as well as the picture.
        const float w = float(whole->getPixelsWide()), h = float(whole->getPixelsHigh());
        const CCFramePixels expected = drawTexture(whole, w, h), drawn = drawTexture(strips, w, h);
        ASSERT_EQ(drawn.rgba.size(), expected.rgba.size());
        int differing = 0;
        for (int y = 0; y < int(h); ++y)
            for (int x = 0; x < int(w); ++x)
                differing += drawn.pixelAt(x, y) != expected.pixelAt(x, y);
        EXPECT_EQ(differing, 0);
        // Two blank textures would also match, so the reference must have drawn something.
        EXPECT_NE(expected.pixelAt(0, 0), 0u);
        whole->release();
        strips->release();
    }

    // A file that breaks halfway fails the texture.
    const std::string png = testfiles::encodePNG(37, 23, PNG_COLOR_TYPE_RGBA, 8, pattern(37, 23, 4));
    CCTexture2D* texture = new CCTexture2D();
    // Half the bytes still hold the PNG header, so the size is known and decoding fails only
    // later. The call must then return false, not pass off a partly filled texture as a whole one.
    EXPECT_FALSE(texture->initWithPNGData(reinterpret_cast<const unsigned char*>(png.data()), png.size() / 2,
                                          64 * 4 * 5));
    // A failed init doesn't release the object; the test still owns it.
    texture->release();
}

} // namespace
