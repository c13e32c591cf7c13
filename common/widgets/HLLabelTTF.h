#pragma once
// A label whose text box shrinks to the text: a short text in a wide box gets
// a box just as big as the text, so anchors and frames fit it; a text wider
// than the box keeps the box's width and wraps inside it.
#include "engine/labels/CCLabelTTF.h"

class HLLabelTTF : public CCLabelTTF {
public:
    // An autoreleased label (style 0) of text in a box that is, per side, the
    // smaller of the given box (points) and the text's measured size; null when
    // the label cannot be made.
    static HLLabelTTF* labelWithString(const char* text, const CCSize& box, int alignment,
                                       const char* fontName, float fontSize);
};
