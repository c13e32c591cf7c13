#pragma once
// PNG file bytes built in memory with libpng. Used by the tests and by the fuzz
// seed writer, so nothing here depends on GoogleTest.
#include <png.h>

#include <string>
#include <vector>

namespace testfiles {

// PNG bytes of any libpng colour type and bit depth; rows given packed as PNG
// stores them. palette/transparency only for PNG_COLOR_TYPE_PALETTE. Empty when
// libpng refuses the arguments, which no picture decodes from.
inline std::string encodePNG(unsigned width, unsigned height, int colorType, int bitDepth,
                             const std::vector<unsigned char>& rows,
                             const std::vector<png_color>& palette = {},
                             const std::vector<unsigned char>& transparency = {},
                             int interlace = PNG_INTERLACE_NONE) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    png_write_info(png, info);
    // Interlaced rows are written once per pass.
    int passes = interlace == PNG_INTERLACE_NONE ? 1 : png_set_interlace_handling(png);
    size_t rowBytes = rows.size() / height;
    for (int pass = 0; pass < passes; ++pass)
        for (unsigned y = 0; y < height; ++y)
            png_write_row(png, rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace testfiles
