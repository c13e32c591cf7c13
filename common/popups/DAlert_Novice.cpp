/*
 * Shows the tutorial's text in a one-button box whose height depends on the current step. create
 * asks choosePlacement, which looks the step up in two tables, and hands the result to the base
 * class to build and show; onOk later closes the box and advances the tutorial.
 */
#include "common/popups/DAlert_Novice.h"

#include <cstddef>

#include "common/popups/AlertTutorial.h"

namespace {

struct Step {
    int main, single;
};

// High, clear of the board's upper rows and the tab being pointed at.
const Step kHighSteps[] = {{0, 4}, {0, 20}, {3, 2}, {0, 10}, {0, 13}, {1, 4}, {1, 6}, {1, 9}};
// Low, clear of the board's middle.
const Step kLowSteps[] = {{0, 5}, {0, 6},  {0, 7},  {0, 8}, {0, 9}, {7, 4},
                          {1, 1}, {1, 12}, {0, 15}, {6, 4}, {6, 1}, {1, 8}};

template <std::size_t N> bool atAnyOf(AlertTutorial* tutorial, const Step (&steps)[N]) {
    for (const Step& step : steps)
        if (tutorial->isStep(step.main, step.single))
            return true;
    return false;
}

} // namespace

// The high table is searched first. Step {3, 2} gives kHigh and {7, 4} gives kLow; a step in
// neither table stays in the middle.
int DAlert_Novice::choosePlacement() {
    AlertTutorial* tutorial = getAlertTutorial();
    if (!tutorial)
        return kMiddle;
    if (atAnyOf(tutorial, kHighSteps))
        return kHigh;
    if (atAnyOf(tutorial, kLowSteps))
        return kLow;
    return kMiddle;
}

DAlert_Novice* DAlert_Novice::create(const char* text) {
    DAlert_Novice* box = new DAlert_Novice();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    box->m_nPlacement = choosePlacement();
    box->present("", text, nullptr, nullptr, false);
    return box;
}

void DAlert_Novice::setCallback(CCObject* target, SEL_CallFuncN selector) {
    m_pTarget = target;
    m_pSelector = selector;
}

void DAlert_Novice::onOk() {
    retain();
    DAlert::onOk();
    // The tutorial moves on before the call-back runs, so a call-back that asks for the step sees
    // the new one.
    if (AlertTutorial* tutorial = getAlertTutorial())
        tutorial->nextSingleStep();
    if (m_pTarget && m_pSelector)
        (m_pTarget->*m_pSelector)(this);
    release();
}
