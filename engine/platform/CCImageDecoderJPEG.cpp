#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/platform/CCImageDecoder.h"
#include "engine/support/CCLog.h"

namespace {

// Encoders write about ten scans for a progressive picture. Each scan walks
// the whole picture, so a small file of thousands of empty scans over a large
// frame would keep the decoder busy for minutes.
constexpr int kMaxScans = 100;

enum class Failure { kLibrary, kTruncated, kTooManyScans };

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    Failure failure = Failure::kLibrary;
};

[[noreturn]] void fail(j_common_ptr info, Failure failure) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->failure = failure;
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    fail(info, Failure::kLibrary);
}

void onMessage(j_common_ptr info, int level) {
    // libjpeg pads a cut-off file with grey and calls it a warning; for us a
    // truncated picture is a broken one, and decoding the padding of a large
    // frame is wasted time.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        fail(info, Failure::kTruncated);
}

// Called as input is consumed, also while jpeg_start_decompress reads every
// scan of a progressive file.
void onProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        fail(info, Failure::kTooManyScans);
}

void logFailure(j_common_ptr info, Failure failure) {
    if (failure == Failure::kTruncated) {
        CCLOGERROR("JPG decoding failed: the file is cut short");
    } else if (failure == Failure::kTooManyScans) {
        CCLOGERROR("JPG decoding refused: more than %d scans", kMaxScans);
    } else {
        char text[JMSG_LENGTH_MAX];
        info->err->format_message(info, text);
        CCLOGERROR("JPG decoding failed: %s", text);
    }
}

// Kept apart from the setjmp frame so that no object with a destructor lives
// across the long jump.
bool decode(jpeg_decompress_struct& info, ErrorManager& errors, jpeg_progress_mgr* progress,
            const unsigned char* bytes, size_t size, unsigned char** pixels, unsigned int* width,
            unsigned int* height) {
    if (setjmp(errors.jump)) {
        logFailure(reinterpret_cast<j_common_ptr>(&info), errors.failure);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA; // grey and YCbCr alike, fourth byte opaque
    jpeg_calc_output_dimensions(&info);
    if (!ccPictureFileSizeAllowed("JPG", info.output_width, info.output_height))
        return false;
    jpeg_start_decompress(&info);
    size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    *pixels = new unsigned char[rowBytes * info.output_height];
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = *pixels + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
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
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    unsigned char* pixels = nullptr;
    unsigned int width = 0, height = 0;
    bool decoded = decode(info, errors, &progress, bytes, size, &pixels, &width, &height);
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
