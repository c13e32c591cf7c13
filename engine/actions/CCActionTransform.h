#pragma once
// Actions that turn or scale a node. Angles are in degrees (positive turns
// clockwise on screen); scales are factors. Start values are read from the
// node each time the action starts. Nothing happens while the target is null
// or not a node.
#include "engine/actions/CCAction.h"

// Turns the node to an angle the short way: the start angle is reduced by 360
// and the turn kept within 180 degrees, so the end rotation may differ from the
// given angle by a multiple of 360 (to 10 from 350 ends at 370).
class CCRotateTo : public CCActionInterval {
public:
    static CCRotateTo* actionWithDuration(float duration, float angle);
    bool initWithDuration(float duration, float angle);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;

protected:
    float m_fDstAngle = 0.f;
    float m_fStartAngle = 0.f;
    float m_fDiffAngle = 0.f;
};

// Turns the node by an angle.
class CCRotateBy : public CCActionInterval {
public:
    static CCRotateBy* actionWithDuration(float duration, float angle);
    bool initWithDuration(float duration, float angle);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;
    // A turn by the negated angle.
    CCActionInterval* reverse() override;

protected:
    float m_fAngle = 0.f;
    float m_fStartAngle = 0.f;
};

// Scales the node to the given factors (x first, then y on every update).
class CCScaleTo : public CCActionInterval {
public:
    static CCScaleTo* actionWithDuration(float duration, float scale);
    static CCScaleTo* actionWithDuration(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;

protected:
    float m_fStartScaleX = 1.f;
    float m_fStartScaleY = 1.f;
    float m_fEndScaleX = 1.f;
    float m_fEndScaleY = 1.f;
    float m_fDeltaX = 0.f;
    float m_fDeltaY = 0.f;
};

// Multiplies the node's scales by the given factors (kept in the end scales).
class CCScaleBy : public CCScaleTo {
public:
    static CCScaleBy* actionWithDuration(float duration, float scale);
    static CCScaleBy* actionWithDuration(float duration, float scaleX, float scaleY);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    // A scale by the inverse factors; null when a factor is 0, which cannot be
    // undone (its inverse would turn the node's scale into NaN).
    CCActionInterval* reverse() override;
};
