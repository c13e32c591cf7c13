// Writes the seed inputs of fuzz_image_decode: tiny PNGs of every colour type
// (one interlaced, one 16-bit) and tiny baseline and progressive JPGs.
// Usage: make_image_seeds <folder>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/JPEGFileBytes.h"
#include "tests/engine/PNGFileBytes.h"

using testfiles::encodeJPEG;
using testfiles::encodePNG;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    // A ramp of samples, so neighbouring pixels differ and filters and DCT have work.
    std::vector<unsigned char> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(static_cast<unsigned char>(i * 37));
    auto first = [&ramp](size_t n) { return std::vector<unsigned char>(ramp.begin(), ramp.begin() + n); };
    const std::vector<std::pair<std::string, std::string>> files = {
        {"rgba.png", encodePNG(4, 4, PNG_COLOR_TYPE_RGBA, 8, first(64))},
        {"rgb.png", encodePNG(4, 4, PNG_COLOR_TYPE_RGB, 8, first(48))},
        {"rgb16.png", encodePNG(4, 4, PNG_COLOR_TYPE_RGB, 16, first(96))},
        {"grey.png", encodePNG(4, 4, PNG_COLOR_TYPE_GRAY, 8, first(16))},
        {"grey1.png", encodePNG(4, 4, PNG_COLOR_TYPE_GRAY, 1, {0x50, 0xa0, 0x50, 0xa0})},
        {"grey_alpha.png", encodePNG(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, first(32))},
        {"palette.png",
         encodePNG(4, 4, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x23, 0x32, 0x10, 0x12, 0x30, 0x03, 0x21},
                   {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}, {128, 255, 0})},
        {"rgba_interlaced.png",
         encodePNG(4, 4, PNG_COLOR_TYPE_RGBA, 8, first(64), {}, {}, PNG_INTERLACE_ADAM7)},
        {"colour.jpg", encodeJPEG(8, 8, 3, first(8 * 8 * 3))},
        {"grey.jpg", encodeJPEG(8, 8, 1, first(8 * 8))},
        {"progressive.jpg", encodeJPEG(8, 8, 3, first(8 * 8 * 3), true)},
    };
    for (const auto& [name, bytes] : files)
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return 0;
}
