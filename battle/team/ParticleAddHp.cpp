/*
 * Sets up a one-shot gravity emitter entirely in code. The factory fixes the pool size, and the
 * init override rejects a missing frame before the base class is initialised, then divides pixel
 * lengths and speeds by the content scale factor.
 */
#include "battle/team/ParticleAddHp.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSpriteFrame.h"

ParticleAddHp* ParticleAddHp::create() {
    ParticleAddHp* system = new ParticleAddHp();
    if (!system->initWithTotalParticles(45)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleAddHp::initWithTotalParticles(unsigned int count) {
    CCSpriteFrame* dot = getSpriteFrameWithPlist("dragon_attackDot.png", "DragonItems.plist");
    if (!dot || !CCParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setTextureWithRect(dot->getTexture(), dot->getRect());
    const float s = CC_CONTENT_SCALE_FACTOR();
    setDuration(0.5f);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(CCPoint(0, 0));
    setSpeed(151 / s);
    setSpeedVar(10 / s);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    // 90 degrees is straight up, so 95 leans slightly left; with no angle variance and no gravity
    // the dots fly parallel.
    setAngle(95);
    setAngleVar(0);
    setPosVar(CCPoint(270 / s, 0));
    setStartSize(40 / s);
    setStartSizeVar(10 / s);
    setEndSize(8 / s);
    setEndSizeVar(18 / s);
    setLife(0.406f);
    setLifeVar(0.158f);
    // Pool size over mean life: 45 / 0.406 is about 111 dots a second, enough to keep the pool
    // about full.
    setEmissionRate(static_cast<float>(count) / 0.406f);
    setStartColor(ccColor4F{1, 1, 1, 1});
    setStartColorVar(ccColor4F{0, 0, 0, 0});
    setEndColor(ccColor4F{1, 1, 1, 0.67f});
    setEndColorVar(ccColor4F{0, 0, 0, 0});
    setIsBlendAdditive(true);
    // Left on the bar a finished system would only pile up.
    setIsAutoRemoveOnFinish(true);
    return true;
}
