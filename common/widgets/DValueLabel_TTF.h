#pragma once
// A counting TTF label (the header's coin counter). With grouped digits on
// (countByGrouped turns it on for good) the value is written with "," between
// groups of three digits and without the prefix.
//
// Factories return autoreleased labels, null when the engine cannot make the
// label. See DValueLabel for the counting contract.
#include "common/widgets/DValueLabelOf.h"
#include "engine/labels/CCLabelTTF.h"

class DValueLabel_TTF : public DValueLabelOf<CCLabelTTF> {
public:
    static DValueLabel_TTF* create(const char* text, const char* fontName, float fontSize);

    void initLabel() override {}
    // Grouped digits on for good, then countBy.
    virtual void countByGrouped(int delta, float* duration, CCCallFunc* callback, float* delay);
    void showValue(int value) override;

    bool isGrouped() const { return m_grouped; }

private:
    bool m_grouped = false;
};
