#include "common/widgets/DValueLabel_TTF.h"

#include <string>

#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"

DValueLabel_TTF* DValueLabel_TTF::create(const char* text, const char* fontName, float fontSize) {
    DValueLabel_TTF* label = makeAutoreleased<DValueLabel_TTF>(
        [&](DValueLabel_TTF* l) { return l->initWithString(text ? text : "", fontName, fontSize); });
    if (label)
        label->initLabel();
    return label;
}

void DValueLabel_TTF::setValueAndCount(int value, int delta, float* duration, CCCallFunc* callback,
                                       float* delay) {
    setValue(value);
    countBy(delta, duration, callback, delay);
}

void DValueLabel_TTF::countBy(int delta, float* duration, CCCallFunc* callback, float* delay) {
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

void DValueLabel_TTF::countByGrouped(int delta, float* duration, CCCallFunc* callback, float* delay) {
    m_grouped = true;
    countBy(delta, duration, callback, delay);
}

void DValueLabel_TTF::finishCount() {
    stopActionByTag(kDValueCountTag);
    setValue(m_count.target());
    m_count.delta = 0.f;
}

void DValueLabel_TTF::reset() {
    stopActionByTag(kDValueCountTag);
    m_count.base = 0;
    m_count.delta = m_count.step = m_count.current = 0.f;
    setString("");
    setOpacity(255);
}

void DValueLabel_TTF::setValue(int value) {
    m_count.settle(value);
    showValue(value);
}

void DValueLabel_TTF::setPrefix(const char* prefix) {
    m_count.prefix = prefix ? prefix : "";
}

void DValueLabel_TTF::stopCount() {
    if (getActionByTag(kDValueCountTag))
        finishCount();
}

void DValueLabel_TTF::runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) {
    CCFiniteTimeAction* step = CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(DValueLabel_TTF::countStep)),
        CCDelayTime::actionWithDuration(stepDelay ? *stepDelay : 0.f));
    CCFiniteTimeAction* finish =
        CCCallFunc::actionWithTarget(this, callfunc_selector(DValueLabel_TTF::finishCount));
    CCAction* count = CCSequence::actions(CCDelayTime::actionWithDuration(delay ? *delay : 0.f),
                                          CCRepeat::actionWithAction(step, static_cast<unsigned>(steps)),
                                          callback ? static_cast<CCFiniteTimeAction*>(callback) : finish,
                                          callback ? finish : nullptr, nullptr);
    count->setTag(kDValueCountTag);
    runAction(count);
}

void DValueLabel_TTF::countStep() {
    int shown = 0;
    if (m_count.advance(shown))
        showValue(shown);
}

void DValueLabel_TTF::showValue(int value) {
    const std::string text = m_grouped ? formatGroupedNumber(value) : m_count.prefix + std::to_string(value);
    setString(text.c_str());
}
