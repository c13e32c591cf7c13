/*
 * Runs an emitter's life in pixels from properties mostly given in points. initWithTotalParticles
 * allocates one flat array and schedules update, which first turns elapsed time into new particles
 * through addParticle and initParticle, then walks the living ones, ages and moves them, and hands
 * each to updateQuadWithParticle before a closing postStep. Living particles stay packed at the
 * front of the array, in slots 0 to m_uParticleCount - 1, and both emission and removal depend on
 * that. m_uParticleIdx is shared with the drawing subclass: during the walk it names the current
 * slot, afterwards the number of slots walked.
 */
#include "engine/particles/CCParticleSystem.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/director/CCDirector.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/textures/CCTexture2D.h"

namespace {

constexpr float kParticleRadiansADegree = 3.14159265358979323846f / 180.f;

// value +- variance, one draw.
float vary(float value, float variance) {
    // A variance of 0 still uses up a draw, so giving one property a variance does not shift the
    // random numbers the later ones receive. A value of 10 with variance 2 lands between 8 and 12.
    return value + variance * ccParticleRandomMinus1To1();
}

float clampUnit(float v) {
    return ccClamp(v, 0.f, 1.f);
}

// Each channel of value +- variance in 0..1, drawn r, g, b, a.
ccColor4F varyColor(const ccColor4F& value, const ccColor4F& variance) {
    ccColor4F c;
    c.r = clampUnit(vary(value.r, variance.r));
    c.g = clampUnit(vary(value.g, variance.g));
    c.b = clampUnit(vary(value.b, variance.b));
    c.a = clampUnit(vary(value.a, variance.a));
    return c;
}

// The default pair doubles as "nobody has chosen a blending yet": setTexture replaces it when the
// texture calls for it, but leaves any other pair alone.
bool isDefaultBlend(const ccBlendFunc& f) {
    return f.src == CC_BLEND_SRC && f.dst == CC_BLEND_DST;
}

} // namespace

float ccParticleRandomMinus1To1() {
    // A rand() of 0 gives -1 and one of 2^30 gives 0. The factor is a power of two, so the scaling
    // adds no rounding of its own.
    return 2.f * (static_cast<float>(std::rand()) * (1.f / 2147483648.f)) - 1.f;
}

CCParticleSystem::~CCParticleSystem() {
    std::free(m_pParticles);
    CC_SAFE_RELEASE(m_pTexture);
}

bool CCParticleSystem::acceptsTotalParticles(unsigned int count) {
    if (count == 0 || count > kCCParticleMaxTotalParticles) {
        CCLOGERROR("CCParticleSystem: %u particles refused; an emitter holds 1 to %u", count,
                   kCCParticleMaxTotalParticles);
        return false;
    }
    return true;
}

bool CCParticleSystem::initWithTotalParticles(unsigned int count) {
    if (!acceptsTotalParticles(count))
        return false;
    auto* particles = static_cast<ccParticle*>(std::calloc(count, sizeof(ccParticle)));
    if (!particles) {
        CCLOGERROR("CCParticleSystem: no memory for %u particles", count);
        return false;
    }
    // The old storage is given up only once the new block exists, so running out of memory on a
    // second call leaves the earlier particles usable.
    std::free(m_pParticles);
    m_pParticles = particles;
    // The capacity records what was really allocated and changes only here; setTotalParticles
    // moves the limit beneath it.
    m_uCapacity = m_uTotalParticles = count;
    m_uParticleCount = 0;
    m_uParticleIdx = 0;

    m_bIsActive = true;
    m_tBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
    m_ePositionType = kCCPositionTypeFree;
    m_nEmitterMode = kCCParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;
    scheduleUpdate(1);
    return true;
}

void CCParticleSystem::setTotalParticles(unsigned int count) {
    // More than the storage holds would make addParticle write past it.
    if (count > m_uCapacity) {
        CCLOGERROR("CCParticleSystem: %u particles cut to the %u the emitter was made for", count,
                   m_uCapacity);
        count = m_uCapacity;
    }
    // Lowering the limit kills nothing. With 100 particles alive and a new limit of 40,
    // addParticle refuses until deaths bring the count down to 39.
    m_uTotalParticles = count;
}

bool CCParticleSystem::addParticle() {
    if (m_uParticleCount >= m_uTotalParticles)
        return false;
    // The slot just past the living ones is the first free one. It may still hold a dead
    // particle's data, which initParticle overwrites where the current modes use it.
    initParticle(&m_pParticles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

// Free uses the world position, so movement of any ancestor counts as the emitter moving. Relative
// uses just the node's own position, so a moving parent carries its particles along. Grouped has
// no reference point, as update does not compensate for movement there.
CCPoint CCParticleSystem::currentPosition() {
    const float s = CC_CONTENT_SCALE_FACTOR();
    if (m_ePositionType == kCCPositionTypeFree)
        return ccpMult(convertToWorldSpace(CCPointZero), s);
    if (m_ePositionType == kCCPositionTypeRelative)
        return ccpMult(m_tPosition, s);
    return CCPointZero;
}

// Every draw below is its own statement: the order of the draws is what makes
// a seeded run repeat.
void CCParticleSystem::initParticle(ccParticle* p) {
    const float s = CC_CONTENT_SCALE_FACTOR();

    p->timeToLive = std::max(0.f, vary(m_fLife, m_fLifeVar));
    const float ttl = p->timeToLive;
    // A particle without life dies in the update that made it, before any delta
    // is used: leave the deltas 0 rather than divide by nothing.
    auto perSecond = [ttl](float change) { return ttl > 0.f ? change / ttl : 0.f; };

    p->pos.x = vary(m_tSourcePosition.x, m_tPosVar.x) * s;
    p->pos.y = vary(m_tSourcePosition.y, m_tPosVar.y) * s;

    // Both colours are clamped before the difference is taken, so the fade runs between two valid
    // colours. Red from 1 to 0 over a life of 2 seconds gives a delta of -0.5 per second.
    const ccColor4F start = varyColor(m_tStartColor, m_tStartColorVar);
    const ccColor4F end = varyColor(m_tEndColor, m_tEndColorVar);
    p->color = start;
    p->deltaColor = {perSecond(end.r - start.r), perSecond(end.g - start.g), perSecond(end.b - start.b),
                     perSecond(end.a - start.a)};

    const float startSize = std::max(0.f, vary(m_fStartSize, m_fStartSizeVar)) * s;
    p->size = startSize;
    // The marker is compared with the property itself, before any variance. In this case no end
    // size is drawn, so every later quantity gets an earlier number of the random sequence than it
    // would otherwise.
    if (m_fEndSize == kCCParticleStartSizeEqualToEndSize) {
        p->deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, vary(m_fEndSize, m_fEndSizeVar)) * s;
        p->deltaSize = perSecond(endSize - startSize);
    }

    const float startSpin = vary(m_fStartSpin, m_fStartSpinVar);
    const float endSpin = vary(m_fEndSpin, m_fEndSpinVar);
    p->rotation = startSpin;
    p->deltaRotation = perSecond(endSpin - startSpin);

    if (m_ePositionType != kCCPositionTypeGrouped)
        p->startPos = currentPosition();

    // Gravity mode takes this as the direction of flight, radius mode as the starting place on the
    // circle.
    const float angle = vary(m_fAngle, m_fAngleVar) * kParticleRadiansADegree;

    if (m_nEmitterMode == kCCParticleModeGravity) {
        const float speed = vary(modeA.speed, modeA.speedVar) * s;
        p->dir = ccpMult(ccpForAngle(angle), speed);
        p->radialAccel = vary(modeA.radialAccel, modeA.radialAccelVar) * s;
        p->tangentialAccel = vary(modeA.tangentialAccel, modeA.tangentialAccelVar) * s;
    } else {
        const float startRadius = vary(modeB.startRadius, modeB.startRadiusVar) * s;
        // Drawn even when the marker below discards it, unlike the end size, so the marker does
        // not change how many random numbers a particle consumes.
        const float endRadius = vary(modeB.endRadius, modeB.endRadiusVar) * s;
        p->radius = startRadius;
        p->deltaRadius = modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius
                             ? 0.f
                             : perSecond(endRadius - startRadius);
        p->angle = angle;
        p->degreesPerSecond = vary(modeB.rotatePerSecond, modeB.rotatePerSecondVar) * kParticleRadiansADegree;
    }
}

void CCParticleSystem::update(float dt) {
    // A rate of 0 must stay out of this block, because the interval is computed by dividing by it.
    if (m_bIsActive && m_fEmissionRate != 0.f) {
        // Despite its name this is the time between two particles. At 20 particles per second it
        // is 0.05 s; a frame of 0.12 s starting from an empty counter emits two and leaves 0.02 s.
        const float rate = 1.f / m_fEmissionRate;
        m_fEmitCounter += dt;
        // The remainder below one interval carries over to the next frame.
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
            if (!addParticle())
                break;
            m_fEmitCounter -= rate;
        }
        m_fElapsed += dt;
        // The check follows the emission, so the frame that passes the duration still emits.
        // Afterwards the living particles carry on until their own lives end.
        if (m_fDuration != kCCParticleDurationInfinity && m_fDuration < m_fElapsed) {
            m_bIsActive = false;
            m_fElapsed = m_fDuration;
            m_fEmitCounter = 0.f;
        }
    }

    // Read once for the whole walk. Particles emitted above recorded the same position, so they
    // are drawn without any offset in this frame, though they already age and move by the full dt.
    const CCPoint current = currentPosition();
    const bool movesWithWorld =
        m_ePositionType == kCCPositionTypeFree || m_ePositionType == kCCPositionTypeRelative;

    m_uParticleIdx = 0;
    while (m_uParticleIdx < m_uParticleCount) {
        ccParticle* p = &m_pParticles[m_uParticleIdx];
        p->timeToLive -= dt;
        if (p->timeToLive > 0.f) {
            if (m_nEmitterMode == kCCParticleModeGravity) {
                // A zero vector has no direction to normalise. A particle exactly on the origin
                // therefore feels gravity alone for this step.
                const bool atOrigin = p->pos.x == 0.f && p->pos.y == 0.f;
                const CCPoint outwards = atOrigin ? CCPointZero : ccpNormalize(p->pos);
                const CCPoint tangential = ccpMult(ccpPerp(outwards), p->tangentialAccel);
                const CCPoint radial = ccpMult(outwards, p->radialAccel);
                const CCPoint accel = ccpAdd(ccpAdd(radial, tangential), modeA.gravity);
                // Velocity changes first and the position then uses the new velocity. Starting at
                // rest with a gravity of -100 and a dt of 0.1, dir.y becomes -10 and the particle
                // moves down 1 pixel in that same frame.
                p->dir = ccpAdd(p->dir, ccpMult(accel, dt));
                p->pos = ccpAdd(p->pos, ccpMult(p->dir, dt));
            } else {
                p->angle += p->degreesPerSecond * dt;
                p->radius += p->deltaRadius * dt;
                // The position is rebuilt from angle and radius each frame, so the one
                // initParticle drew from the source position has no effect in this mode. The minus
                // signs put angle 0 on the left: a radius of 50 gives (-50, 0).
                p->pos.x = -std::cos(p->angle) * p->radius;
                p->pos.y = -std::sin(p->angle) * p->radius;
            }
            // Not clamped here: the last step may overshoot the end colour slightly, and whoever
            // draws the particle has to allow for that.
            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            // A size below zero would turn the square inside out.
            p->size = std::max(0.f, p->size + p->deltaSize * dt);
            p->rotation += p->deltaRotation * dt;

            // Free and relative particles stay where they were born while the
            // emitter moves: take the emitter's movement since then back out.
            const CCPoint drawingPosition =
                movesWithWorld ? ccpSub(p->pos, ccpSub(current, p->startPos)) : p->pos;
            // p->pos itself stays uncorrected, since the next step builds on it. Born with the
            // emitter at x 100, which is now at 130, a particle at pos.x 5 is drawn at 5 - 30 =
            // -25 from the emitter, still 105 outside.
            updateQuadWithParticle(p, drawingPosition);
            ++m_uParticleIdx;
        } else {
            // The last living particle takes the dead one's place; the same index
            // is looked at again.
            if (m_uParticleIdx != m_uParticleCount - 1)
                *p = m_pParticles[m_uParticleCount - 1];
            // With five alive and slot 1 dying, slot 4 is copied into slot 1 and the count drops
            // to 4. The index stays put so that the moved particle still gets its update this
            // frame. Storage order, and with it drawing order, is not kept.
            --m_uParticleCount;
            if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish) {
                // Done explicitly so that an emitter without a parent stops updating too.
                unscheduleUpdate();
                // May delete this emitter: nothing of it is touched afterwards.
                if (CCNode* parent = m_pParent)
                    parent->removeChild(this, true);
                return;
            }
        }
    }
    postStep();
}

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    // Retained before the old one is released, so setting the texture already held cannot destroy
    // it in between.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    // The switch goes one way: a premultiplied texture set later does not bring the default back.
    // setIsBlendAdditive(false) chooses afresh from the current texture.
    if (texture && !texture->getHasPremultipliedAlpha() && isDefaultBlend(m_tBlendFunc))
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

bool CCParticleSystem::getIsBlendAdditive() {
    return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE;
}

void CCParticleSystem::setIsBlendAdditive(bool additive) {
    if (additive)
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE};
    else if (!m_pTexture || m_pTexture->getHasPremultipliedAlpha())
        m_tBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
    else
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}
