#pragma once
// Text to pixels (pango + cairo) for labels' textures; CCImage::initWithString
// is its engine-side face.
#include <memory>

struct CCTextBitmap {
    // width x height x 4 bytes: 8-bit RGBA, alpha premultiplied, byte order
    // R, G, B, A, rows from the top. Null when width is 0 (an empty text).
    std::unique_ptr<unsigned char[]> pixels;
    unsigned int width = 0;
    unsigned int height = 0;
};

// Renders UTF-8 text in one of the label styles (CCImage.h: 0 white, 1 gold,
// 2 shadowed, 3 black), split into lines at "\n" and word-wrapped, aligned by the
// mask's low four bits (2 right, 3 centre, anything else left), in the font the
// name resolves to (engine/platform/CCFontTable.h) at fontSize pixels.
// Size: the widest line by the sum of the line heights (a line wider than a
// positive boxWidth counts once per boxWidth it spans), rounded up to whole
// pixels; a positive boxWidth or boxHeight replaces the measured side; style 2
// adds 5 on each side. Text overflowing the box is cut off. False (and logged)
// for null or invalid UTF-8 text, a size that is not positive, or a bitmap
// beyond the image limits (engine/platform/CCImageDecoder.h).
bool ccRasterizeText(const char* text, int boxWidth, int boxHeight, int alignMask, const char* fontName,
                     int fontSize, int style, CCTextBitmap& out);
