/*
 * Calls nextColour on its label at a fixed interval, keeping its own clock in step and bypassing
 * the interval timing of its base class.
 */
#include "battle/labels/ComboColourCycle.h"

#include "battle/labels/DComboLabel.h"

ComboColourCycle* ComboColourCycle::create(float period) {
    auto* action = new ComboColourCycle();
    return ccActionAutoreleased(action, action->initWithPeriod(period));
}

bool ComboColourCycle::initWithPeriod(float period) {
    m_period = period > 0.f ? period : 0.f;
    m_cycleElapsed = -1.f;
    return true;
}

CCObject* ComboColourCycle::copyWithZone(CCZone* zone) {
    ComboColourCycle* copy = ccActionCopyInto<ComboColourCycle, CCFiniteTimeAction>(this, zone);
    // The copy gets the period but starts a cycle of its own, before its first step.
    copy->initWithPeriod(m_period);
    return copy;
}

void ComboColourCycle::startWithTarget(CCObject* target) {
    CCActionInterval::startWithTarget(target);
    m_cycleElapsed = -1.f;
    m_label = dynamic_cast<DComboLabel*>(target);
}

void ComboColourCycle::step(float dt) {
    // The same float sum a wait action keeps, so a colour falls on the same frame.
    if (m_cycleElapsed >= 0.f) {
        m_cycleElapsed += dt;
        if (!(m_cycleElapsed >= m_period))
            return;
    }
    // With a period of 0.05 and steps of 0.02, the calls come on steps 1, 4 and 7: the sum reaches
    // 0.06 and restarts at 0, not at 0.01.
    m_cycleElapsed = 0.f;
    if (m_label)
        m_label->nextColour();
}
