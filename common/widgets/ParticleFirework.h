#pragma once
// A one-shot burst of coloured sparks: every particle leaves at once in all
// directions and falls. Random choices (speed, size, colour) come from rand(),
// so a seeded srand() repeats a burst.
#include "engine/particles/CCParticleSystemQuad.h"

class ParticleFirework : public CCParticleSystemQuad {
public:
    // Autoreleased; null when the spark frame "ParticleFirework.png" of
    // "DragonItems.plist" cannot be had (logged).
    static ParticleFirework* create(unsigned int totalParticles);
    bool initWithTotalParticles(unsigned int count) override;
};
