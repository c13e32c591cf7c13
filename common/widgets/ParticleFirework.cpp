/*
 * Configures a particle system that emits its whole count in one instant and then only lets the
 * sparks die out. The spark picture is looked up before the base init, and the settings follow it
 * because that init prepares the system they act on. Speed, start size and colour each take one
 * draw from rand(), in that order, so adding or moving a draw changes what a given seed produces.
 */
#include "common/widgets/ParticleFirework.h"

#include <GLES/gl.h>

#include <cstdlib>
#include <limits>

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/support/CCLog.h"

ParticleFirework* ParticleFirework::create(unsigned int totalParticles) {
    ParticleFirework* firework = new ParticleFirework();
    if (!firework->initWithTotalParticles(totalParticles)) {
        delete firework;
        return nullptr;
    }
    firework->autorelease();
    return firework;
}

bool ParticleFirework::initWithTotalParticles(unsigned int count) {
    // The spark first: a system that failed after its own init would stay
    // scheduled.
    CCSpriteFrame* spark = getSpriteFrameWithPlist("ParticleFirework.png", "DragonItems.plist");
    if (!spark) {
        CCLOGWARN("firework: no spark frame ParticleFirework.png in DragonItems.plist");
        return false;
    }
    if (!CCParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setTextureWithRect(spark->getTexture(), spark->getRect());
    // Some values are divided by the square of the content scale. At scale 2, s2 is 4: the speed
    // is 60 or 90 with a variance of 20, and the start size 30 or 20.
    const float s = CC_CONTENT_SCALE_FACTOR();
    const float s2 = s * s;
    setDuration(0.01f);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(CCPoint(0, -50));
    setAngle(360);
    setAngleVar(360);
    setPosVar(CCPoint(0, 0));
    setSpeed(60 + ((rand() & 1) ? 120 / s2 : 0.f));
    setSpeedVar(80 / s2);
    setStartSize(30 - ((rand() & 1) ? 40 / s2 : 0.f));
    setStartSizeVar(80 / s2);
    setEndSize(0);
    setEndSizeVar(0);
    setLife(0);
    // Lives spread around 0 by this much, so no spark lasts longer than 0.9 s.
    setLifeVar(0.9f);
    setStartSpinVar(360);
    setEndSpinVar(80);
    // Every particle at once: an unbounded rate, never a count divided by zero.
    setEmissionRate(std::numeric_limits<float>::infinity());
    static const ccColor4F kStartColors[4] = {
        {0.55f, 0.043f, 0.81f, 0.7f}, {0, 0, 0.9f, 0.6f}, {0, 0.757f, 0, 0.6f}, {1, 0, 0, 0.6f}};
    // The mask gives an index from 0 to 3 and must change along with the size of the table.
    setStartColor(kStartColors[rand() & 3]);
    setStartColorVar(ccColor4F{0, 0, 0, 0});
    setEndColor(ccColor4F{1, 0.46f, 0, 1});
    setEndColorVar(ccColor4F{0, 0, 0, 0});
    setIsBlendAdditive(true);
    // Comes after setIsBlendAdditive, which sets a blend function of its own that this one
    // replaces.
    setBlendFunc({GL_DST_ALPHA, GL_ONE});
    return true;
}
