#include "common/widgets/DValueLabel_Atlas.h"

#include <string>

#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "net/resources/ResourceUpdate.h"

DValueLabel_Atlas* DValueLabel_Atlas::create() {
    DValueLabel_Atlas* label = new DValueLabel_Atlas();
    if (!label->initWithString("", getResourcePath("att_num_3.png").c_str(), 25, 30, '+')) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    label->initLabel();
    return label;
}

DValueLabel_Atlas::~DValueLabel_Atlas() {
    if (m_callback)
        m_callback->release();
}

void DValueLabel_Atlas::initLabel() {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_count.prefix.clear();
}

void DValueLabel_Atlas::setValueAndCount(int value, int delta, float* duration, CCCallFunc* callback,
                                         float* delay) {
    setValue(value);
    countBy(delta, duration, callback, delay);
}

void DValueLabel_Atlas::countBy(int delta, float* duration, CCCallFunc* callback, float* delay) {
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

void DValueLabel_Atlas::finishCount() {
    stopActionByTag(kDValueCountTag);
    setValue(m_count.target());
    m_count.delta = 0.f;
}

void DValueLabel_Atlas::finishCountAndCall() {
    finishCount();
    if (m_callback)
        m_callback->execute();
}

void DValueLabel_Atlas::reset() {
    stopActionByTag(kDValueCountTag);
    m_count.base = 0;
    m_count.delta = m_count.step = m_count.current = 0.f;
    setString("");
    setOpacity(255);
}

void DValueLabel_Atlas::setValue(int value) {
    m_count.settle(value);
    showValue(value);
}

void DValueLabel_Atlas::setPrefix(const char* prefix) {
    m_count.prefix = prefix ? prefix : "";
}

void DValueLabel_Atlas::stopCount() {
    if (getActionByTag(kDValueCountTag))
        finishCount();
}

void DValueLabel_Atlas::runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) {
    if (callback)
        callback->retain();
    if (m_callback)
        m_callback->release();
    m_callback = callback;
    CCFiniteTimeAction* step = CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(DValueLabel_Atlas::countStep)),
        CCDelayTime::actionWithDuration(stepDelay ? *stepDelay : 0.f));
    CCFiniteTimeAction* finish =
        CCCallFunc::actionWithTarget(this, callfunc_selector(DValueLabel_Atlas::finishCount));
    CCAction* count = CCSequence::actions(CCDelayTime::actionWithDuration(delay ? *delay : 0.f),
                                          CCRepeat::actionWithAction(step, static_cast<unsigned>(steps)),
                                          callback ? static_cast<CCFiniteTimeAction*>(callback) : finish,
                                          callback ? finish : nullptr, nullptr);
    count->setTag(kDValueCountTag);
    runAction(count);
}

void DValueLabel_Atlas::countStep() {
    int shown = 0;
    if (m_count.advance(shown))
        showValue(shown);
}

void DValueLabel_Atlas::showValue(int value) {
    setString((m_count.prefix + std::to_string(value)).c_str());
}
