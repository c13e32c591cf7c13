/*
 * Streams a frame through libpng one row at a time, dropping alpha. Once the file is open, success
 * and failure share one cleanup path, which removes the partial file when anything went wrong.
 */
#include "engine/platform/CCFramePNG.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {
void fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}
} // namespace

bool ccSaveFramePNG(const CCFramePixels& frame, const std::string& path, std::string* error) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgba.size() < static_cast<size_t>(frame.width) * frame.height * 4) {
        fail(error, "frame PNG: there is no frame to write");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        fail(error, "frame PNG: cannot create '" + path + "'");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * 3);
    bool ok = png && info;
    // libpng reports an error by jumping back here with a non-zero value, which skips the rest of
    // the writing. The row buffer is built before this point so that the jump does not bypass its
    // destructor.
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t* source = &frame.rgba[static_cast<size_t>(y) * frame.width * 4];
            for (int x = 0; x < frame.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x) * 3 + c] = source[x * 4 + c];
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes what stdio still buffers, so a full disk may show only here; the result
    // counts as part of the write.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        std::remove(path.c_str());
        fail(error, "frame PNG: writing '" + path + "' failed");
    }
    return ok;
}
