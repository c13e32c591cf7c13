#pragma once
// DValueLabel_Atlas: a counting number label drawn with the digit picture
// "att_num_3.png" (25 x 30 glyphs from "+" upward): the battle's attack, heal
// and damage numbers and the result screen's counters. The prefix ("+", "-")
// is written before the number. See DValueLabel for the counting contract; the
// label keeps the callback of its last count (retained) for
// finishCountAndCall. Factories return autoreleased labels, null when the
// digit picture cannot be had. Main thread only.
#include "common/widgets/DValueLabel.h"
#include "engine/labels/CCLabelAtlas.h"

class CCCallFunc;

class DValueLabel_Atlas : public CCLabelAtlas, public DValueLabel {
public:
    static DValueLabel_Atlas* create();
    ~DValueLabel_Atlas() override;

    void initLabel() override;
    void setValueAndCount(int value, int delta, float* duration, CCCallFunc* callback, float* delay) override;
    void countBy(int delta, float* duration, CCCallFunc* callback, float* delay) override;
    void finishCount() override;
    // finishCount, then the stored callback when there is one.
    virtual void finishCountAndCall();
    void reset() override;
    void setValue(int value) override;
    void setPrefix(const char* prefix) override;
    void stopCount() override;
    void runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) override;
    void countStep() override;
    void showValue(int value) override;
    int stepsFor(float* duration) override { return DValueCount::stepsFor(duration); }

    int getBaseValue() const { return m_count.base; }
    int getTarget() const { return m_count.target(); }
    bool isCounting() { return getActionByTag(kDValueCountTag) != nullptr; }

protected:
    DValueCount m_count;
    CCCallFunc* m_callback = nullptr;
};
