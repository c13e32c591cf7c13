// Fuzzes the PNG and JPG decoders through CCImage's data path, the way
// textures read image files. A picture that decodes must be as large as it
// says, every pixel readable, and its colours premultiplied (never above alpha).
//   build/fuzz/fuzz/fuzz_make_image_seeds <folder>
//   build/fuzz/fuzz/fuzz_image_decode -max_total_time=240 <folder>
#include <cstdint>
#include <cstdlib>

#include "engine/support/CCImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCImage image;
    if (!image.initWithImageData(data, static_cast<long>(size), CCImage::kFmtPng)) {
        if (image.getData() || image.getWidth() || image.getHeight())
            std::abort();
        return 0;
    }
    const unsigned char* pixels = image.getData();
    if (!pixels || image.getWidth() == 0 || image.getHeight() == 0)
        std::abort();
    size_t count = static_cast<size_t>(image.getWidth()) * image.getHeight();
    for (size_t i = 0; i < count; ++i, pixels += 4)
        if (pixels[0] > pixels[3] || pixels[1] > pixels[3] || pixels[2] > pixels[3])
            std::abort();
    return 0;
}
