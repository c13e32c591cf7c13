#pragma once
// Pictures the GL tests draw, made here pixel by pixel: a character map of
// digits and a tile sheet of coloured cells.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"

namespace testart {

// Character map of the battle's number labels: cells of kCellW x kCellH for the
// characters '+' (43) to '9' (57) in one row; digits in a 3 x 5 pixel font at
// twice the size, white on transparent. 120 x 12 pixels.
inline constexpr unsigned kCellW = 8;
inline constexpr unsigned kCellH = 12;
inline constexpr unsigned char kFirstChar = '+';

inline void writeDigitMap(const std::string& path) {
    // Rows of the 3 x 5 glyphs, top first, bit 2 the left column.
    static const uint8_t glyphs[15][5] = {
        {0, 2, 7, 2, 0},                                   // +
        {0, 0, 0, 2, 4},                                   // ,
        {0, 0, 7, 0, 0},                                   // -
        {0, 0, 0, 0, 2},                                   // .
        {1, 1, 2, 4, 4},                                   // /
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, // 0 1 2
        {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, // 3 4 5
        {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, // 6 7 8
        {7, 5, 7, 1, 7},                                   // 9
    };
    const unsigned width = 15 * kCellW, height = kCellH;
    std::vector<unsigned char> rgba(width * height * 4, 0);
    for (unsigned cell = 0; cell < 15; ++cell)
        for (unsigned gy = 0; gy < 5; ++gy)
            for (unsigned gx = 0; gx < 3; ++gx) {
                if (!(glyphs[cell][gy] >> (2 - gx) & 1))
                    continue;
                for (unsigned dy = 0; dy < 2; ++dy)
                    for (unsigned dx = 0; dx < 2; ++dx) {
                        unsigned x = cell * kCellW + 1 + gx * 2 + dx, y = 1 + gy * 2 + dy;
                        unsigned char* p = &rgba[(y * width + x) * 4];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
            }
    testfiles::writeFile(path, testfiles::encodePNG(width, height, PNG_COLOR_TYPE_RGBA, 8, rgba));
}

// A 16 x 16 sheet of four 8 x 8 cells: red, green / blue, half-transparent white.
inline void writeTileSheet(const std::string& path) {
    const uint32_t cells[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF80};
    std::vector<unsigned char> rgba(16 * 16 * 4);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 16; ++x) {
            uint32_t c = cells[(y / 8) * 2 + x / 8];
            for (int k = 0; k < 4; ++k)
                rgba[(y * 16 + x) * 4 + k] = static_cast<unsigned char>(c >> (24 - 8 * k));
        }
    testfiles::writeFile(path, testfiles::encodePNG(16, 16, PNG_COLOR_TYPE_RGBA, 8, rgba));
}

} // namespace testart
