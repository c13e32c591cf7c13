#pragma once
// Drives a progress timer's percentage to a value over the action's duration.
// A timer standing at 100 percent counts as empty, so a bar that was filled
// starts again from 0. Targets that are not progress timers are left alone.
#include "engine/actions/CCAction.h"

class CCProgressTo : public CCActionInterval {
public:
    static CCProgressTo* actionWithDuration(float duration, float percentage);
    bool initWithDuration(float duration, float percentage);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;

private:
    float m_fTo = 0.f;
    float m_fFrom = 0.f;
};
