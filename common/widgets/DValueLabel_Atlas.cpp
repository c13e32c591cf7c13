/*
 * Counts with a digit-picture font and keeps the callback of the last count, so one call can end
 * the count early and still run it. runCount stores the callback before the shared code schedules
 * the steps; finishCountAndCall relies on that stored pointer.
 */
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

void DValueLabel_Atlas::finishCountAndCall() {
    finishCount();
    if (m_callback)
        m_callback->execute();
}

void DValueLabel_Atlas::runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) {
    // The new callback is retained before the old one is released: if both are the same object,
    // releasing first could destroy it.
    if (callback)
        callback->retain();
    if (m_callback)
        m_callback->release();
    m_callback = callback;
    DValueLabelOf<CCLabelAtlas>::runCount(steps, stepDelay, callback, delay);
}

void DValueLabel_Atlas::showValue(int value) {
    setString((m_count.prefix + std::to_string(value)).c_str());
}
