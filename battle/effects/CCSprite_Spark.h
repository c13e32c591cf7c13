#pragma once
// CCSprite_Spark: an additive glow copy of a picture (blend source alpha /
// destination alpha), invisible until pulsed: a pulse fades to the peak
// opacity in half the pulse time and back to 0 in the other half.
// pulseForever repeats (pulse, wait the pause). Factories return autoreleased
// sprites, null when the picture cannot be had. Main thread only.
#include "common/pages/TMSprite.h"

class CCSpriteFrame;
class CCTexture2D;

class CCSprite_Spark : public TMSprite {
public:
    // The pulse runs as an action with this tag (pulseForever too).
    static constexpr int kPulseTag = 0x5A;

    static CCSprite_Spark* createWithSpriteFrame(CCSpriteFrame* frame);
    static CCSprite_Spark* createWithTexture(CCTexture2D* texture);

    void pulse();
    void pulseForever();
    // Stops the pulse and hides the glow.
    void stopPulse();

    float pulseTime = 0.35f;
    float pause = 0.f;
    float peak = 255.f;

private:
    void setUpGlow();
};
