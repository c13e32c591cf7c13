/*
 * Sets up a one-shot emitter in radius mode, where a dot is placed by angle and distance from the
 * centre instead of by velocity. The init override fails on a missing frame before the base class
 * is initialised, and create then deletes the half-built object.
 */
#include "battle/team/ParticleSkillActive.h"

#include <limits>

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSpriteFrame.h"

ParticleSkillActive* ParticleSkillActive::create() {
    ParticleSkillActive* system = new ParticleSkillActive();
    if (!system->initWithTotalParticles(118)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSkillActive::initWithTotalParticles(unsigned int count) {
    CCSpriteFrame* dot = getSpriteFrameWithPlist("dragon_attackDot.png", "DragonItems.plist");
    if (!dot || !CCParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setTextureWithRect(dot->getTexture(), dot->getRect());
    const float s = CC_CONTENT_SCALE_FACTOR();
    setDuration(0.4f);
    setEmitterMode(kCCParticleModeRadius);
    // Before scaling, dots start 64.268 to 115.19 out and end at radius 0, so they spiral inwards
    // as they turn.
    setStartRadius(89.729f / s);
    setStartRadiusVar(25.461f / s);
    setEndRadius(0);
    setEndRadiusVar(0);
    setRotatePerSecond(59.21f);
    setRotatePerSecondVar(0);
    // 360 plus or minus 360 covers the whole circle.
    setAngle(360);
    setAngleVar(360);
    setPosVar(CCPoint(40 / s, 20 / s));
    setStartSize(48 / s);
    setStartSizeVar(33 / s);
    setEndSize(10 / s);
    setEndSizeVar(0);
    setLife(0);
    setLifeVar(1.006f);
    // Life 0: every particle at once.
    setEmissionRate(std::numeric_limits<float>::infinity());
    setStartColor(ccColor4F{0.89f, 0.56f, 0.36f, 1.0f});
    setStartColorVar(ccColor4F{0.2f, 0.2f, 0.2f, 0.5f});
    setEndColor(ccColor4F{0, 0, 0, 0});
    setEndColorVar(ccColor4F{0, 0, 0, 0});
    setIsBlendAdditive(true);
    return true;
}
