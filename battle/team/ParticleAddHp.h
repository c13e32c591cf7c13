#pragma once
// ParticleAddHp: the 0.5 s shower of 45 dots rising from the HP bar when the
// team heals (gravity mode, additive). It removes itself once its particles
// are gone. Autoreleased; null when the dot frame cannot be had.
#include "engine/particles/CCParticleSystemQuad.h"

class ParticleAddHp : public CCParticleSystemQuad {
public:
    static ParticleAddHp* create();
    bool initWithTotalParticles(unsigned int count) override;
};
