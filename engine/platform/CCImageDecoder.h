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

// False (with a logged error) for anything that is not a whole, valid PNG or JPG,
// and for progressive JPGs of more than 100 scans (encoders write about ten;
// each scan costs a pass over the whole picture).
bool ccDecodeImage(const unsigned char* bytes, size_t size, CCDecodedImage& out);

// The format-specific halves, each false for bytes of another format too.
bool ccDecodePNG(const unsigned char* bytes, size_t size, CCDecodedImage& out);
bool ccDecodeJPEG(const unsigned char* bytes, size_t size, CCDecodedImage& out);
