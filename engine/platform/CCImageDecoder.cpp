/*
 * Picks a decoder from the data's leading bytes, so no file name or declared type is needed. The
 * decoders in turn call the size check here with the header's dimensions before allocating pixels.
 */
#include "engine/platform/CCImageDecoder.h"

#include <cstring>

#include "engine/support/CCLog.h"

bool ccDecodeImage(const unsigned char* bytes, size_t size, CCDecodedImage& out) {
    static const unsigned char kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!bytes || size == 0)
        return false;
    // The length test comes first, so memcmp never reads past a shorter buffer.
    if (size >= sizeof kPNGSignature && std::memcmp(bytes, kPNGSignature, sizeof kPNGSignature) == 0)
        return ccDecodePNG(bytes, size, out);
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8)
        return ccDecodeJPEG(bytes, size, out);
    CCLOGERROR("image decoding: the data is neither PNG nor JPG");
    return false;
}

bool ccPictureFileSizeAllowed(const char* format, unsigned long long width, unsigned long long height) {
    // With each side at most 65535 the 64-bit product cannot overflow. 2048 x 2048 passes; 2049 x
    // 2048 is refused.
    if (width == 0 || height == 0 || width > kCCImageMaxSide || height > kCCImageMaxSide ||
        width * height > kCCPictureFileMaxPixels) {
        CCLOGERROR("%s decoding refused: %llu x %llu pixels is more than a picture may have (%llu)", format,
                   width, height, kCCPictureFileMaxPixels);
        return false;
    }
    return true;
}
