#include "engine/platform/CCImageDecoder.h"

#include <cstring>

#include "engine/support/CCLog.h"

bool ccDecodeImage(const unsigned char* bytes, size_t size, CCDecodedImage& out) {
    static const unsigned char kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!bytes || size == 0)
        return false;
    if (size >= sizeof kPNGSignature && std::memcmp(bytes, kPNGSignature, sizeof kPNGSignature) == 0)
        return ccDecodePNG(bytes, size, out);
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8)
        return ccDecodeJPEG(bytes, size, out);
    CCLOGERROR("image decoding: the data is neither PNG nor JPG");
    return false;
}
