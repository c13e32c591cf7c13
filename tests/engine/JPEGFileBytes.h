#pragma once
// JPG file bytes built in memory with libjpeg. Used by the tests and by the fuzz
// seed writer, so nothing here depends on GoogleTest. Kept apart from the PNG
// helpers: jpeglib.h declares a global `boolean` that clashes with test names.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testfiles {

// JPG bytes of width x height samples of 1 (grey) or 3 (RGB) components, at
// best quality; progressive on request.
inline std::string encodeJPEG(unsigned width, unsigned height, int components,
                              const std::vector<unsigned char>& samples, bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (unsigned y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<unsigned char*>(samples.data()) + y * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace testfiles
