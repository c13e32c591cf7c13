#pragma once
// A text longer than one label holds (a help page, a long notice) as a column
// of labels for a view that scrolls it: every label a box of the same width,
// left to right as one label of the whole text would draw it, each holding
// whole lines of it, as many as a label keeps (engine/support/CCTextRoom.h)
// and the GL's largest texture holds, so nothing is cut and no texture is
// too tall. The view states how many lines it shows at most; a longer text
// ends in a line of "…" (logged).
//
// Sizes are points, as the labels' factories take them. Main thread only.
#include <cstddef>
#include <vector>

class CCLabelTTF;

struct CCLabelColumn {
    // Autoreleased, top to bottom; each is as wide as the widest line (the
    // width where a line wraps) and as tall as its own lines.
    std::vector<CCLabelTTF*> labels;
    size_t lines = 0; // shown, the mark's included
    bool cut = false;
};

// The text wrapped to width (points) in the font; alignment a
// CCTextAlignment. No labels (logged) for an empty or invalid text or a
// width or size that is not positive.
CCLabelColumn ccLabelColumn(const char* text, float width, int alignment, const char* fontName,
                            float fontSize, size_t mostLines);
