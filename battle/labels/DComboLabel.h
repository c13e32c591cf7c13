#pragma once
// DComboLabel: the combo display's digit label, cycling its colour every
// 0.05 s through white, grey, green, red, yellow, blue. Main thread only.
#include "common/widgets/DValueLabel_Atlas.h"

class DComboLabel : public DValueLabel_Atlas {
public:
    // Drawn with digits (retained) when given, else with the digit picture
    // looked up by name. Autoreleased; null when there are no digits to draw with.
    static DComboLabel* create(const char* text, CCTexture2D* digits = nullptr);

    // Call-backs of the combo display: start the colour cycle and show; fade
    // out in 0.46 s.
    void appear(CCNode* node);
    void fadeOut(CCNode* node);
    void startColourCycle();
    // The colour after the current one in the cycle; outside it, unchanged.
    void nextColour();
};
