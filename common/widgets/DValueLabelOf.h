#pragma once
// The counting that every DValueLabel kind shares, over the engine label it
// draws with (CCLabelTTF, CCLabelAtlas). A kind adds its factory and the way
// it writes a value (showValue). See DValueLabel for the contract.
#include <string>

#include "common/widgets/DValueLabel.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"

template <class Label> class DValueLabelOf : public Label, public DValueLabel {
public:
    void setValueAndCount(int value, int delta, float* duration, CCCallFunc* callback,
                          float* delay) override {
        setValue(value);
        countBy(delta, duration, callback, delay);
    }

    void countBy(int delta, float* duration, CCCallFunc* callback, float* delay) override {
        finishCount();
        const int steps = m_count.begin(delta, duration);
        if (delta == 0)
            return;
        if (steps <= 0) {
            // Too short for one step: the target at once, the callback still told.
            if (callback)
                callback->execute();
            finishCount();
            return;
        }
        float stepDelay = (duration ? *duration : 0.f) / static_cast<float>(steps);
        runCount(steps, &stepDelay, callback, delay);
    }

    void finishCount() override {
        this->stopActionByTag(kDValueCountTag);
        setValue(m_count.target());
        m_count.delta = 0;
    }

    void reset() override {
        this->stopActionByTag(kDValueCountTag);
        m_count.base = 0;
        m_count.delta = 0;
        m_count.done = 0;
        this->setString("");
        this->setOpacity(255);
    }

    void setValue(int value) override {
        m_count.settle(value);
        showValue(value);
    }

    // A new string moved in: GCC 12 warns (-Wrestrict) about its own
    // assignment of a literal into a short string here.
    void setPrefix(const char* prefix) override { m_count.prefix = std::string(prefix ? prefix : ""); }

    void stopCount() override {
        if (this->getActionByTag(kDValueCountTag))
            finishCount();
    }

    void runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) override {
        CCFiniteTimeAction* step = CCSequence::actionOneTwo(
            CCCallFunc::actionWithTarget(this, callfunc_selector(DValueLabelOf::countStep)),
            CCDelayTime::actionWithDuration(stepDelay ? *stepDelay : 0.f));
        CCFiniteTimeAction* finish =
            CCCallFunc::actionWithTarget(this, callfunc_selector(DValueLabelOf::finishCount));
        CCAction* count = CCSequence::actions(CCDelayTime::actionWithDuration(delay ? *delay : 0.f),
                                              CCRepeat::actionWithAction(step, static_cast<unsigned>(steps)),
                                              callback ? static_cast<CCFiniteTimeAction*>(callback) : finish,
                                              callback ? finish : nullptr, nullptr);
        count->setTag(kDValueCountTag);
        this->runAction(count);
    }

    void countStep() override {
        int shown = 0;
        if (m_count.advance(shown))
            showValue(shown);
    }

    int stepsFor(float* duration) override { return DValueCount::stepsFor(duration); }

    int getBaseValue() const { return m_count.base; }
    int getTarget() const { return m_count.target(); }

protected:
    DValueCount m_count;
};
