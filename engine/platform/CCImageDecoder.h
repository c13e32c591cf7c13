#pragma once
// Decoding of PNG and JPG file bytes (libpng, libjpeg), told apart by their
// signatures. Every picture comes out as 8-bit RGBA, alpha premultiplied, byte
// order R, G, B, A, rows from the top: grey, grey with alpha, paletted and
// 16-bit PNGs are widened or narrowed to it, and pictures without alpha get an
// opaque fourth byte, so a texture can always take 4 bytes per pixel.
#include <cstddef>
#include <memory>

struct CCDecodedImage {
    std::unique_ptr<unsigned char[]> pixels; // width x height x 4 bytes
    unsigned int width = 0;
    unsigned int height = 0;
    int bitsPerComponent = 0; // of the source file (1 to 16); the pixels are 8-bit
};

// Bitmaps larger than this (decoded or rendered text) are refused: the image's
// sizes are 16-bit and no texture is ever this big.
constexpr unsigned int kCCImageMaxSide = 65535;
constexpr unsigned long long kCCImageMaxPixels = 8192ull * 8192ull;

// Pixels of the largest picture a PNG or JPG file may hold. The game's largest
// art is a sprite sheet of 1020 x 1836 (1.9 M pixels) at scale 2; twice that
// leaves room. A file claiming more is refused from its header, before any
// decoding: a few hundred bytes can claim a frame that takes seconds and
// hundreds of megabytes to decode.
constexpr unsigned long long kCCPictureFileMaxPixels = 2048ull * 2048ull;

// Whether a picture file's header size may be decoded; a refusal is logged
// with the format's name ("PNG", "JPG") and the size.
bool ccPictureFileSizeAllowed(const char* format, unsigned long long width, unsigned long long height);

// False (with a logged error) for anything that is not a whole, valid PNG or JPG,
// and for progressive JPGs of more than 100 scans (encoders write about ten;
// each scan costs a pass over the whole picture).
bool ccDecodeImage(const unsigned char* bytes, size_t size, CCDecodedImage& out);

// The format-specific halves, each false for bytes of another format too.
bool ccDecodePNG(const unsigned char* bytes, size_t size, CCDecodedImage& out);
bool ccDecodeJPEG(const unsigned char* bytes, size_t size, CCDecodedImage& out);

// A PNG handed out a few rows at a time, top to bottom, so a large picture
// never needs its whole decoded copy beside the texture it goes to. The rows
// are exactly those ccDecodePNG gives. 8-bit RGB and RGBA files without gamma,
// colour space or transparency chunks (all of the game's art) are decoded row
// by row; any other PNG is decoded whole by open() and handed out from there.
// The file bytes must outlive the reader.
class CCPNGRowReader {
public:
    CCPNGRowReader();
    ~CCPNGRowReader();
    CCPNGRowReader(const CCPNGRowReader&) = delete;
    CCPNGRowReader& operator=(const CCPNGRowReader&) = delete;

    // False (with a logged error) for bytes that are no whole, valid PNG as far
    // as its header, and for pictures ccDecodePNG refuses as too large.
    bool open(const unsigned char* bytes, size_t size);
    unsigned int width() const;
    unsigned int height() const;
    // The next `count` rows, each width x 4 bytes written `stride` bytes after
    // the one before. False (logged) when the file breaks in them, or when
    // fewer rows are left. What follows the last row is never read (as by
    // ccDecodePNG).
    bool readRows(unsigned char* out, size_t stride, unsigned int count);

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream; // row by row; null when decoded whole
    CCDecodedImage m_whole;
    unsigned int m_width = 0, m_height = 0, m_nextRow = 0;
};
