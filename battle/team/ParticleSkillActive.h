#pragma once
// ParticleSkillActive: the 0.4 s burst of 118 dots around a team card whose
// active skill starts (radius mode, additive). Autoreleased; null when the dot
// frame cannot be had. Main thread only.
#include "engine/particles/CCParticleSystemQuad.h"

class ParticleSkillActive : public CCParticleSystemQuad {
public:
    static ParticleSkillActive* create();
    bool initWithTotalParticles(unsigned int count) override;
};
