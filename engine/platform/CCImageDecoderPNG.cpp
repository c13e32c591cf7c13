#include <png.h>

#include <cstring>

#include "engine/platform/CCImageDecoder.h"
#include "engine/support/CCLog.h"

namespace {

// Colour channels scaled by alpha, rounded to nearest.
void premultiply(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        unsigned alpha = pixels[3];
        if (alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            pixels[c] = static_cast<unsigned char>((pixels[c] * alpha + 127) / 255);
    }
}

} // namespace

bool ccDecodePNG(const unsigned char* bytes, size_t size, CCDecodedImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        CCLOGERROR("PNG decoding failed: %s", image.message);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kCCImageMaxSide ||
        image.height > kCCImageMaxSide ||
        static_cast<unsigned long long>(image.width) * image.height > kCCImageMaxPixels) {
        CCLOGERROR("PNG decoding refused: %u x %u pixels is too large", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    // The header chunk always comes first (libpng checked it): its bit depth sits
    // 24 bytes into the file.
    int bitDepth = size > 24 ? bytes[24] : 8;
    // 16-bit art without a gamma chunk is sRGB like all other art, not linear.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = PNG_FORMAT_RGBA;
    size_t count = static_cast<size_t>(image.width) * image.height;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[count * 4]);
    if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) {
        CCLOGERROR("PNG decoding failed: %s", image.message);
        png_image_free(&image);
        return false;
    }
    premultiply(pixels.get(), count);
    out.pixels = std::move(pixels);
    out.width = image.width;
    out.height = image.height;
    out.bitsPerComponent = bitDepth;
    return true;
}
