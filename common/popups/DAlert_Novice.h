#pragma once
// The tutorial's speech box: a DAlert with the guide text and one OK button,
// placed by the current tutorial step (high, low or in the middle, so it never
// hides what the step points at). Its OK closes it, moves the tutorial one
// single step on and then runs the call-back given, if any.
//
// Ownership: as DAlert; the call-back's target is not retained.
#include "common/popups/DAlert.h"

class DAlert_Novice : public DAlert {
public:
    // An autoreleased box on the running scene.
    static DAlert_Novice* create(const char* text);
    // Called with the box after the tutorial moved on.
    void setCallback(CCObject* target, SEL_CallFuncN selector);
    void onOk() override;

    // The placement for the tutorial's current step.
    static int choosePlacement();

private:
    DAlert_Novice() = default;
    CCObject* m_pTarget = nullptr;
    SEL_CallFuncN m_pSelector = nullptr;
};
