#pragma once
// Actions that fade or tint a node through its colour protocol
// (CCRGBAProtocol). A target without the protocol is left alone; the action
// still takes its full duration. Each colour byte is worked out in float,
// truncated toward zero, and its low 8 bits stored: an ease that overshoots
// (back eases) therefore wraps past 255 or below 0.
#include <cstdint>

#include "engine/actions/CCAction.h"
#include "engine/support/ccTypes.h"

// Opacity from 0 to 255.
class CCFadeIn : public CCActionInterval {
public:
    static CCFadeIn* actionWithDuration(float duration);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    // A fade out of the same duration.
    CCActionInterval* reverse() override;
};

// Opacity from 255 to 0.
class CCFadeOut : public CCActionInterval {
public:
    static CCFadeOut* actionWithDuration(float duration);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    // A fade in of the same duration.
    CCActionInterval* reverse() override;
};

// Opacity from where it is at start to the given value.
class CCFadeTo : public CCActionInterval {
public:
    static CCFadeTo* actionWithDuration(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;

protected:
    uint8_t m_toOpacity = 0;
    uint8_t m_fromOpacity = 0;
};

// Colour from what it is at start to the given red, green and blue.
class CCTintTo : public CCActionInterval {
public:
    static CCTintTo* actionWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;

protected:
    ccColor3B m_to = {0, 0, 0};
    ccColor3B m_from = {0, 0, 0};
};
