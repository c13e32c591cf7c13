/*
 * Measures the text inside the given box, then builds the label with the smaller of both sizes per
 * side: a 200 x 40 box and text measured at 80 x 20 give 80 x 20.
 */
#include "common/widgets/HLLabelTTF.h"

#include <algorithm>

#include "services/PlatformServices.h"

HLLabelTTF* HLLabelTTF::labelWithString(const char* text, const CCSize& box, int alignment,
                                        const char* fontName, float fontSize) {
    const char* shown = text ? text : "";
    CCSize measured = getTextSize(shown, box, fontName, static_cast<int>(fontSize));
    CCSize fitted(std::min(box.width, measured.width), std::min(box.height, measured.height));
    return makeAutoreleased<HLLabelTTF>([&](HLLabelTTF* label) {
        return label->initWithString(shown, fitted, alignment, fontName, fontSize, 0);
    });
}
