#pragma once
// Text to pixels (pango + cairo) for labels' textures; CCImage::initWithString
// is its engine-side face.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CCTextBitmap {
    // width x height x 4 bytes: 8-bit RGBA, alpha premultiplied, byte order
    // R, G, B, A, rows from the top. Null when width is 0 (an empty text).
    std::unique_ptr<unsigned char[]> pixels;
    unsigned int width = 0;
    unsigned int height = 0;
};

// What of a text is drawn: the text is first cut to what its box shows
// (engine/support/CCTextRoom.h: a side of 0 counts as the open side), ending
// in "…" where it was cut, so no layout, measure or pixel work is ever spent
// on more; what is left must be valid UTF-8.

// The size a text takes laid out as ccRasterizeText lays it out in a box of
// boxWidth x boxHeight, without the box's sides replacing the measured ones
// (boxHeight only bounds what of the text is measured): the widest line by
// the sum of the line heights, rounded up to whole pixels; wrapped says
// whether a line was wider than a positive boxWidth and went on in the next.
// False (and logged) for null or invalid UTF-8 text or a size that is not
// positive.
struct CCTextExtent {
    int width = 0;
    int height = 0;
    bool wrapped = false;
};
bool ccMeasureText(const char* text, int boxWidth, int boxHeight, const char* fontName, int fontSize,
                   CCTextExtent& out);

// Renders UTF-8 text in one of the label styles (CCImage.h: 0 white, 1 gold,
// 2 shadowed, 3 black), split into lines at "\n" and, in a positive boxWidth,
// word-wrapped (a word longer than the line cut between characters), aligned
// by the mask's low four bits (2 right, 3 centre, anything else left), in the
// font the name resolves to (engine/platform/CCFontTable.h) at fontSize
// pixels. Size: as ccMeasureText measures it, a positive boxWidth or
// boxHeight replacing the measured side; style 2 adds 5 on each side. Text
// overflowing the box is cut off. False (and logged) for null or invalid
// UTF-8 text, a size that is not positive, or a bitmap beyond the image
// limits (engine/platform/CCImageDecoder.h).
bool ccRasterizeText(const char* text, int boxWidth, int boxHeight, int alignMask, const char* fontName,
                     int fontSize, int style, CCTextBitmap& out);

// A text longer than one label holds, split where its drawn lines start, for
// a view that shows it as a column of labels: laid out as ccRasterizeText
// lays it out in a box boxWidth wide (positive), each strip at most
// stripLines of its lines, the strips' lines following one another as in
// the whole. At most mostLines lines are kept (the text is first cut to
// ccTextRoomOfLines of one more, engine/support/CCTextRoom.h, and laid out
// a few lines at a time, so the work is bounded by them and grows in step
// with them, a word longer than many lines included): a text with more ends
// in a line of "…" as its last. An empty line alone in a strip is kept as
// " ", so it keeps its height. Each strip's height is the one ccMeasureText
// gives it laid out alone, known without laying it out again. False (and
// logged) for invalid UTF-8, a size or width that is not positive, or no
// lines a strip.
struct CCTextStrips {
    std::vector<std::string> strips;
    std::vector<int> heights; // pixels, a strip's
    int width = 0;            // the widest line, boxWidth where a line was wrapped
    size_t lines = 0;         // kept, the mark's included
    bool cut = false;
};
bool ccSplitTextIntoStrips(std::string_view text, int boxWidth, const char* fontName, int fontSize,
                           size_t stripLines, size_t mostLines, CCTextStrips& out);
