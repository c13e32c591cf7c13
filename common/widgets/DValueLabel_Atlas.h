#pragma once
// DValueLabel_Atlas: a counting number label drawn with the digit picture
// "att_num_3.png" (25 x 30 glyphs from "+" upward): the battle's attack, heal
// and damage numbers and the result screen's counters. The prefix ("+", "-")
// is written before the number. See DValueLabel for the counting contract; the
// label keeps the callback of its last count (retained) for
// finishCountAndCall. Factories return autoreleased labels, null when the
// digit picture cannot be had. Main thread only.
#include "common/widgets/DValueLabelOf.h"
#include "engine/labels/CCLabelAtlas.h"

class CCCallFunc;

class DValueLabel_Atlas : public DValueLabelOf<CCLabelAtlas> {
public:
    static DValueLabel_Atlas* create();
    ~DValueLabel_Atlas() override;

    void initLabel() override;
    // finishCount, then the stored callback when there is one.
    virtual void finishCountAndCall();
    void runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) override;
    void showValue(int value) override;

    bool isCounting() { return getActionByTag(kDValueCountTag) != nullptr; }

protected:
    CCCallFunc* m_callback = nullptr;
};
