#pragma once
// The side scroll indicator: a bar ("side_bar_bg.png") with a knob
// ("side_bar.png") that shows where a scrolled view stands. It shows while the
// view scrolls and fades 0.8 s after the last change; content that fits in its
// view (knob as long as the bar) shows no indicator. Moving the knob ticks
// (effect 13) every 40 units or so. Lengths are design units.
#include "common/widgets/VSSprite.h"

class Indicator : public VSSprite {
public:
    ~Indicator() override;
    // Autoreleased: bar length 960, ratio 0.
    static Indicator* create();
    bool init() override;

    virtual float getBarLength() { return m_barLength; }
    // The bar's length; the knob takes the same length (so it hides).
    virtual void setBarLength(float length);
    virtual float getKnobLength() { return m_knobLength; }
    // The knob's length; puts the knob at the top; visible only when shorter
    // than the bar.
    virtual void setKnobLength(float length);
    virtual float getKnobPosition() { return m_knobPosition; }
    // The knob's centre at y, clamped to the bar.
    virtual void setKnobPosition(float y);
    virtual float getRatio() { return m_ratio; }
    // r = 0 puts the knob at the top, 1 at the bottom (clamped).
    virtual void setRatio(float r);
    virtual VSSprite* getKnob() { return m_knob; }
    virtual void setKnob(VSSprite* knob);

    // Passed on to the knob as well.
    void setOpacity(unsigned char opacity) override;
    void setColor(const ccColor3B& color) override;
    void setIsOpacityModifyRGB(bool on) override;

    // The tag of the fade that follows each change.
    static constexpr int kFadeActionTag = 10;

private:
    float m_barLength = 0.f;
    float m_knobLength = 0.f;
    float m_knobPosition = 0.f;
    float m_ratio = 0.f;
    VSSprite* m_knob = nullptr;
    float m_lastSoundY = -1.f;
};
