/*
 * Places a knob along a vertical bar and makes both visible for a moment after each change.
 * Setting the bar length resets the knob length, which in turn resets the ratio, so a caller sets
 * the bar first, then the knob, then the ratio. setRatio does the main work: it moves the knob,
 * plays the tick and restarts the fade. The fade acts on the bar, and the setOpacity override
 * carries it to the knob.
 */
#include "common/widgets/Indicator.h"

#include <algorithm>
#include <cmath>

#include "common/SoundManager.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"

Indicator::~Indicator() {
    CC_SAFE_RELEASE(m_knob);
}

Indicator* Indicator::create() {
    Indicator* indicator = new Indicator();
    if (!indicator->init()) {
        delete indicator;
        return nullptr;
    }
    indicator->autorelease();
    return indicator;
}

bool Indicator::init() {
    if (!initWithPicture("side_bar_bg.png"))
        return false;
    if (!m_knob) {
        VSSprite* knob = VSSprite::create();
        if (!knob)
            return false;
        knob->setPositionInPixels(CCPoint(0, -1));
        setKnob(knob);
        addChild(knob);
    }
    m_knob->setAnchorPoint(CCPoint(0.5f, 0.5f));
    setBarLength(960);
    setRatio(0);
    return true;
}

void Indicator::setKnob(VSSprite* knob) {
    CC_SAFE_RETAIN(knob);
    CC_SAFE_RELEASE(m_knob);
    m_knob = knob;
}

void Indicator::setBarLength(float length) {
    m_barLength = length;
    setLength(length);
    setKnobLength(length);
}

void Indicator::setKnobLength(float length) {
    m_knobLength = length;
    if (m_knob)
        m_knob->setLength(length);
    setRatio(0);
    // The comparison is strict, so a knob exactly as long as the bar hides the indicator.
    setIsVisible(length < m_barLength);
}

void Indicator::setKnobPosition(float y) {
    m_knobPosition = std::clamp(y, 0.f, getContentSizeInPixels().height);
    if (m_knob)
        m_knob->setPositionInPixels(CCPoint(getContentSizeInPixels().width / 2, m_knobPosition));
}

void Indicator::setRatio(float r) {
    if (!m_knob)
        return;
    // Stored inverted because y grows upward: r = 0 is kept as 1, the top. With height 960 and a
    // knob of 240, r = 0 puts the centre at 840, r = 0.25 at 660 and r = 1 at 120.
    m_ratio = std::clamp(1 - r, 0.f, 1.f);
    const float oldY = m_knob->getPositionInPixels().y;
    const CCSize size = getContentSizeInPixels();
    const float y = m_ratio * (size.height - m_knobLength) + m_knobLength * 0.5f;
    m_knob->setPositionInPixels(CCPoint(size.width * 0.5f, y));
    // The distance is taken from the last tick, not the last position, so small moves add up until
    // they pass 40. Both ends of the bar stay silent.
    if (getIsVisible() && m_knob->getIsVisible() && m_ratio != 0 && m_ratio != 1 && m_lastSoundY != 0 &&
        oldY > 0 && std::fabs(y - m_lastSoundY) > 40) {
        SoundManager::instance()->playEffect13();
        m_lastSoundY = m_knob->getPositionInPixels().y;
    }
    setOpacity(255);
    // The previous fade is stopped first; otherwise it would go on dimming the bar during a
    // continued scroll.
    stopActionByTag(kFadeActionTag);
    CCAction* fade =
        CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(0.8f), CCFadeOut::actionWithDuration(0.2f));
    fade->setTag(kFadeActionTag);
    runAction(fade);
}

void Indicator::setOpacity(unsigned char opacity) {
    VSSprite::setOpacity(opacity);
    if (m_knob)
        m_knob->setOpacity(opacity);
}

void Indicator::setColor(const ccColor3B& color) {
    VSSprite::setColor(color);
    if (m_knob)
        m_knob->setColor(color);
}

void Indicator::setIsOpacityModifyRGB(bool on) {
    VSSprite::setIsOpacityModifyRGB(on);
    if (m_knob)
        m_knob->setIsOpacityModifyRGB(on);
}
