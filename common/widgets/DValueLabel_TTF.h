#pragma once
// A counting TTF label (the header's coin counter). With grouped digits on
// (countByGrouped turns it on for good) the value is written with "," between
// groups of three digits and without the prefix.
//
// Factories return autoreleased labels, null when the engine cannot make the
// label. See DValueLabel for the counting contract.
#include "common/widgets/DValueLabel.h"
#include "engine/labels/CCLabelTTF.h"

class DValueLabel_TTF : public CCLabelTTF, public DValueLabel {
public:
    static DValueLabel_TTF* create(const char* text, const char* fontName, float fontSize);

    void initLabel() override {}
    void setValueAndCount(int value, int delta, float* duration, CCCallFunc* callback, float* delay) override;
    void countBy(int delta, float* duration, CCCallFunc* callback, float* delay) override;
    // Grouped digits on for good, then countBy.
    virtual void countByGrouped(int delta, float* duration, CCCallFunc* callback, float* delay);
    void finishCount() override;
    void reset() override;
    void setValue(int value) override;
    void setPrefix(const char* prefix) override;
    void stopCount() override;
    void runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) override;
    void countStep() override;
    void showValue(int value) override;
    int stepsFor(float* duration) override { return DValueCount::stepsFor(duration); }

    bool isGrouped() const { return m_grouped; }
    int getBaseValue() const { return m_count.base; }

private:
    DValueCount m_count;
    bool m_grouped = false;
};
