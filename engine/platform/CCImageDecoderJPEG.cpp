#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/platform/CCImageDecoder.h"
#include "engine/support/CCLog.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated = false;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // libjpeg pads a cut-off file with grey and calls it a warning; for us a
    // truncated picture is a broken one.
    if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF)
        errors->truncated = true;
}

void logMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    ccLog("JPG decoding failed: %s", text);
}

// Kept apart from the setjmp frame so that no object with a destructor lives
// across the long jump.
bool decode(jpeg_decompress_struct& info, ErrorManager& errors, const unsigned char* bytes, size_t size,
            unsigned char** pixels, unsigned int* width, unsigned int* height) {
    if (setjmp(errors.jump)) {
        logMessage(reinterpret_cast<j_common_ptr>(&info));
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA; // grey and YCbCr alike, fourth byte opaque
    jpeg_calc_output_dimensions(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > kCCImageMaxSide ||
        info.output_height > kCCImageMaxSide ||
        static_cast<unsigned long long>(info.output_width) * info.output_height > kCCImageMaxPixels) {
        ccLog("JPG decoding refused: %u x %u pixels is too large", info.output_width, info.output_height);
        return false;
    }
    jpeg_start_decompress(&info);
    size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    *pixels = new unsigned char[rowBytes * info.output_height];
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = *pixels + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (errors.truncated) {
        ccLog("JPG decoding failed: the file is cut short");
        return false;
    }
    *width = info.output_width;
    *height = info.output_height;
    return true;
}

} // namespace

bool ccDecodeJPEG(const unsigned char* bytes, size_t size, CCDecodedImage& out) {
    jpeg_decompress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    unsigned char* pixels = nullptr;
    unsigned int width = 0, height = 0;
    bool decoded = decode(info, errors, bytes, size, &pixels, &width, &height);
    jpeg_destroy_decompress(&info);
    if (!decoded) {
        delete[] pixels;
        return false;
    }
    out.pixels.reset(pixels);
    out.width = width;
    out.height = height;
    out.bitsPerComponent = 8;
    return true;
}
