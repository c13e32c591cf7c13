#pragma once
// ComboColourCycle: the combo label's endless colour cycle as one action. It
// steps exactly as a repeat of (call nextColour, wait the period) would - the
// first step calls at once, a cycle ends on the step its time reaches the
// period and the next call comes in that same step, the time past the end is
// dropped - without the four actions that repeat steps through each frame.
// Its target must be a DComboLabel, and it must run on its own (a sequence or
// spawn would only call update, which does nothing); stopping it leaves the
// colour as it is.
#include "engine/actions/CCAction.h"

class DComboLabel;

class ComboColourCycle : public CCActionInterval {
public:
    // Autoreleased. The period is in seconds (0 calls on every step).
    static ComboColourCycle* create(float period);
    bool initWithPeriod(float period);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void step(float dt) override;
    void update(float t) override {}
    bool isDone() override { return false; }

private:
    float m_period = 0.f;
    // Time into the running cycle; below 0 before the first step.
    float m_cycleElapsed = -1.f;
    DComboLabel* m_label = nullptr;
};
