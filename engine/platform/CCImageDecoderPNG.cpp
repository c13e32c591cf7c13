/*
 * Decodes PNG bytes to premultiplied RGBA, either whole through libpng's simplified API or in
 * batches of rows through its low-level reader. The row reader's open() parses the header and
 * picks one of two sources: a live libpng stream, or a picture decoded whole up front. A null
 * m_stream is what tells readRows() to copy from the whole picture. Both routes use the same
 * premultiply step, and m_nextRow carries the position from one batch to the next, so open() must
 * succeed before rows can be read.
 */
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/platform/CCImageDecoder.h"
#include "engine/support/CCLog.h"

namespace {

// Colour channels scaled by alpha, rounded to nearest.
void premultiply(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        unsigned alpha = pixels[3];
        // Opaque pixels would come out unchanged, so they are skipped.
        if (alpha == 255)
            continue;
        // Adding 127 before the division does the rounding: colour 100 at alpha 130 gives 13127 /
        // 255 = 51, where plain truncation would give 50.
        for (int c = 0; c < 3; ++c)
            pixels[c] = static_cast<unsigned char>((pixels[c] * alpha + 127) / 255);
    }
}

} // namespace

bool ccDecodePNG(const unsigned char* bytes, size_t size, CCDecodedImage& out) {
    png_image image;
    // libpng requires the structure zeroed, apart from the version, before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        CCLOGERROR("PNG decoding failed: %s", image.message);
        return false;
    }
    // Checked before the allocation below, whose size comes from the header. Leaving here skips
    // png_image_finish_read, so the read state has to be freed by hand.
    if (!ccPictureFileSizeAllowed("PNG", image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // The header chunk always comes first (libpng checked it): its bit depth sits
    // 24 bytes into the file.
    int bitDepth = size > 24 ? bytes[24] : 8;
    // 16-bit art without a gamma chunk is sRGB like all other art, not linear.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = PNG_FORMAT_RGBA;
    size_t count = static_cast<size_t>(image.width) * image.height;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[count * 4]);
    if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) {
        CCLOGERROR("PNG decoding failed: %s", image.message);
        png_image_free(&image);
        return false;
    }
    premultiply(pixels.get(), count);
    // The output is filled in only after everything has succeeded; a failed decode leaves the
    // caller's picture untouched.
    out.pixels = std::move(pixels);
    out.width = image.width;
    out.height = image.height;
    out.bitsPerComponent = bitDepth;
    return true;
}

// libpng's row reader over the file bytes. Its errors jump back to the setjmp
// of the call that ran into them; nothing with a destructor lives between.
struct CCPNGRowReader::Stream {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const unsigned char* bytes = nullptr;
    size_t size = 0, offset = 0;
    char message[192] = {};

    ~Stream() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

    static void read(png_structp png, png_bytep out, png_size_t length) {
        auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
        // offset never passes size, so this subtraction cannot wrap, whereas offset + length
        // could.
        if (length > stream->size - stream->offset)
            png_error(png, "the file ends early");
        std::memcpy(out, stream->bytes + stream->offset, length);
        stream->offset += length;
    }
    static void error(png_structp png, png_const_charp text) {
        auto* stream = static_cast<Stream*>(png_get_error_ptr(png));
        // The text is copied into the stream because the code after the jump logs it from there;
        // it is cut at 191 characters.
        std::snprintf(stream->message, sizeof stream->message, "%s", text);
        png_longjmp(png, 1);
    }
    static void warning(png_structp, png_const_charp) {}
};

namespace {

// What the whole decoder would change beyond widening RGB to RGBA: another
// depth or colour type, interlacing, gamma or colour-space conversion, a
// transparent colour. Such files are decoded whole.
bool readsRowByRow(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    return png_get_bit_depth(png, info) == 8 &&
           (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) &&
           png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
           !png_get_valid(png, info,
                          PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_iCCP | PNG_INFO_sRGB | PNG_INFO_tRNS |
                              PNG_INFO_sBIT);
}

} // namespace

CCPNGRowReader::CCPNGRowReader() = default;
CCPNGRowReader::~CCPNGRowReader() = default;

unsigned int CCPNGRowReader::width() const {
    return m_width;
}

unsigned int CCPNGRowReader::height() const {
    return m_height;
}

bool CCPNGRowReader::open(const unsigned char* bytes, size_t size) {
    // Clearing everything first lets one reader be opened again, and after a failed open() the
    // height of 0 makes readRows() refuse any rows.
    m_stream.reset();
    m_whole = CCDecodedImage();
    m_width = m_height = m_nextRow = 0;
    // This only peeks at the signature. The stream's offset stays 0, so libpng reads those eight
    // bytes again itself.
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        CCLOGERROR("PNG decoding failed: no PNG signature");
        return false;
    }
    auto stream = std::make_unique<Stream>();
    stream->bytes = bytes;
    stream->size = size;
    Stream* s = stream.get();
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, Stream::error, Stream::warning);
    if (!s->png || !(s->info = png_create_info_struct(s->png))) {
        CCLOGERROR("PNG decoding failed: out of memory");
        return false;
    }
    // Must be in place before the first read, since a libpng error jumps here. Returning then
    // destroys the stream and its libpng structures.
    if (setjmp(png_jmpbuf(s->png))) {
        CCLOGERROR("PNG decoding failed: %s", s->message);
        return false;
    }
    png_set_read_fn(s->png, s, Stream::read);
    png_read_info(s->png, s->info);
    const png_uint_32 w = png_get_image_width(s->png, s->info), h = png_get_image_height(s->png, s->info);
    // The local stream is dropped on return and m_stream stays null, which selects the whole
    // picture in readRows(). ccDecodePNG makes its own size check.
    if (!readsRowByRow(s->png, s->info)) {
        if (!ccDecodePNG(bytes, size, m_whole))
            return false;
        m_width = m_whole.width;
        m_height = m_whole.height;
        return true;
    }
    if (!ccPictureFileSizeAllowed("PNG", w, h))
        return false;
    // The filler gives RGB rows their fourth byte, which premultiply then sees as opaque. It has
    // to be requested before png_read_update_info, which applies the transformations.
    if (png_get_color_type(s->png, s->info) == PNG_COLOR_TYPE_RGB)
        png_set_filler(s->png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(s->png, s->info);
    // Moving the pointer leaves the Stream at the same address, so the pointers libpng holds to it
    // stay valid.
    m_stream = std::move(stream);
    m_width = w;
    m_height = h;
    return true;
}

bool CCPNGRowReader::readRows(unsigned char* out, size_t stride, unsigned int count) {
    // m_nextRow never exceeds m_height, so the difference cannot wrap. With 10 rows and 8 read,
    // asking for 3 is refused and nothing is written.
    if (count > m_height - m_nextRow) {
        CCLOGERROR("PNG decoding: %u rows asked, %u left", count, m_height - m_nextRow);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(m_width) * 4;
    if (!m_stream) {
        if (!m_whole.pixels)
            return false;
        for (unsigned int i = 0; i < count; ++i, ++m_nextRow)
            std::memcpy(out + i * stride, m_whole.pixels.get() + m_nextRow * rowBytes, rowBytes);
        return true;
    }
    Stream* s = m_stream.get();
    // The jump target set in open() died with that call, so each call sets its own before reading.
    if (setjmp(png_jmpbuf(s->png))) {
        CCLOGERROR("PNG decoding failed: %s", s->message);
        // With the stream gone and no whole picture, later calls return false instead of resuming
        // a broken decode.
        m_stream.reset();
        return false;
    }
    for (unsigned int i = 0; i < count; ++i, ++m_nextRow) {
        png_read_row(s->png, out + i * stride, nullptr);
        premultiply(out + i * stride, m_width);
    }
    // Like the whole decoder, nothing after the last row is read.
    return true;
}
