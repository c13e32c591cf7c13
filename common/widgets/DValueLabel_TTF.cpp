#include "common/widgets/DValueLabel_TTF.h"

#include <string>

#include "common/widgets/ScreenUtilities.h"

// Builds a counting text label whose grouped mode, once on, changes how each later value is
// written.
DValueLabel_TTF* DValueLabel_TTF::create(const char* text, const char* fontName, float fontSize) {
    DValueLabel_TTF* label = makeAutoreleased<DValueLabel_TTF>(
        [&](DValueLabel_TTF* l) { return l->initWithString(text ? text : "", fontName, fontSize); });
    if (label)
        label->initLabel();
    return label;
}

void DValueLabel_TTF::countByGrouped(int delta, float* duration, CCCallFunc* callback, float* delay) {
    // Set before countBy, which first ends any running count and redraws its target through
    // showValue, so that redraw is already grouped: 1234 reads "1,234".
    m_grouped = true;
    countBy(delta, duration, callback, delay);
}

void DValueLabel_TTF::showValue(int value) {
    const std::string text = m_grouped ? formatGroupedNumber(value) : m_count.prefix + std::to_string(value);
    setString(text.c_str());
}
