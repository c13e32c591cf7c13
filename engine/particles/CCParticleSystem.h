#pragma once
// An emitter node: it makes particles at a rate, moves each one every frame by
// gravity or around a circle, fades its colour, size and spin from start to end
// values over its life, and drops it when its life runs out. This class holds
// the simulation only; CCParticleSystemQuad draws it.
//
// The game's emitters (fireworks, healing and skill bursts) derive from
// CCParticleSystemQuad and set every property in code after
// initWithTotalParticles. A property written "value +- var" is drawn per
// particle as value + var * r with r in [-1, 1) from the C library's rand(),
// one draw per quantity in a fixed order, so a seeded srand() repeats a run.
//
// Units: the properties are in points (gravity in pixels/s^2), angles in
// degrees; the particles themselves are kept in pixels.
//
// Ownership: make an emitter with new and run initWithTotalParticles once. A
// successful init schedules the per-frame update, and the scheduler retains the
// emitter until it is cleaned up (removed from its parent with cleanup). A
// failed init leaves nothing scheduled and nothing to free but the object; its
// maker releases it exactly once. The texture is retained. Main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/support/ccTypes.h"
#include "engine/textures/CCTextureAtlas.h"

class CCTexture2D;

// Where living particles are kept when the emitter moves.
typedef enum {
    kCCPositionTypeFree = 0,     // in the world: moving the emitter leaves them behind
    kCCPositionTypeRelative = 1, // relative to the emitter's parent
    kCCPositionTypeGrouped = 2,  // attached to the emitter
} CCParticlePositionType;

typedef enum {
    kCCParticleModeGravity = 0,
    kCCParticleModeRadius = 1,
} CCParticleEmitterMode;

// Emits for ever.
inline constexpr float kCCParticleDurationInfinity = -1.f;
// End size: keep the start size.
inline constexpr float kCCParticleStartSizeEqualToEndSize = -1.f;
// End radius: keep the start radius.
inline constexpr float kCCParticleStartRadiusEqualToEndRadius = -1.f;
// The most particles an emitter may hold: their quads are indexed with 16-bit
// numbers, four vertices each, as an atlas's are.
inline constexpr unsigned int kCCParticleMaxTotalParticles = kCCTextureAtlasMaxCapacity;

// One particle, 25 floats. Positions, sizes and radii in pixels.
struct ccParticle {
    CCPoint pos;
    CCPoint startPos;
    ccColor4F color;
    ccColor4F deltaColor; // per second
    float size;
    float deltaSize;
    float rotation;      // degrees
    float deltaRotation; // degrees per second
    float timeToLive;    // seconds
    // gravity mode
    CCPoint dir;
    float radialAccel;
    float tangentialAccel;
    // radius mode
    float angle;            // radians
    float degreesPerSecond; // radians per second
    float radius;
    float deltaRadius;
};
static_assert(sizeof(ccParticle) == 100, "a particle is 25 floats");

// A draw from the emitters' generator: 2 * (rand() * 2^-31) - 1, in [-1, 1).
float ccParticleRandomMinus1To1();

class CCParticleSystem : public CCNode, public CCTextureProtocol {
public:
    CCParticleSystem() = default;
    ~CCParticleSystem() override;

    virtual bool getIsActive() { return m_bIsActive; }
    // Living particles.
    virtual unsigned int getParticleCount() { return m_uParticleCount; }
    // Seconds of emission; kCCParticleDurationInfinity for ever.
    virtual float getDuration() { return m_fDuration; }
    virtual void setDuration(float v) { m_fDuration = v; }
    // Emission point in node space, points, and its +- spread.
    virtual const CCPoint& getSourcePosition() { return m_tSourcePosition; }
    virtual void setSourcePosition(const CCPoint& v) { m_tSourcePosition = v; }
    virtual const CCPoint& getPosVar() { return m_tPosVar; }
    virtual void setPosVar(const CCPoint& v) { m_tPosVar = v; }
    // Seconds.
    virtual float getLife() { return m_fLife; }
    virtual void setLife(float v) { m_fLife = v; }
    virtual float getLifeVar() { return m_fLifeVar; }
    virtual void setLifeVar(float v) { m_fLifeVar = v; }
    // Direction of emission, degrees anticlockwise from +x.
    virtual float getAngle() { return m_fAngle; }
    virtual void setAngle(float v) { m_fAngle = v; }
    virtual float getAngleVar() { return m_fAngleVar; }
    virtual void setAngleVar(float v) { m_fAngleVar = v; }

    // Gravity mode (the setters store whatever the current mode).
    virtual const CCPoint& getGravity() { return modeA.gravity; }
    virtual void setGravity(const CCPoint& v) { modeA.gravity = v; }
    virtual float getSpeed() { return modeA.speed; }
    virtual void setSpeed(float v) { modeA.speed = v; }
    virtual float getSpeedVar() { return modeA.speedVar; }
    virtual void setSpeedVar(float v) { modeA.speedVar = v; }
    virtual float getTangentialAccel() { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float v) { modeA.tangentialAccel = v; }
    virtual float getTangentialAccelVar() { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float v) { modeA.tangentialAccelVar = v; }
    virtual float getRadialAccel() { return modeA.radialAccel; }
    virtual void setRadialAccel(float v) { modeA.radialAccel = v; }
    virtual float getRadialAccelVar() { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float v) { modeA.radialAccelVar = v; }

    // Radius mode.
    virtual float getStartRadius() { return modeB.startRadius; }
    virtual void setStartRadius(float v) { modeB.startRadius = v; }
    virtual float getStartRadiusVar() { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float v) { modeB.startRadiusVar = v; }
    virtual float getEndRadius() { return modeB.endRadius; }
    virtual void setEndRadius(float v) { modeB.endRadius = v; }
    virtual float getEndRadiusVar() { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float v) { modeB.endRadiusVar = v; }
    // Degrees per second.
    virtual float getRotatePerSecond() { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float v) { modeB.rotatePerSecond = v; }
    virtual float getRotatePerSecondVar() { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float v) { modeB.rotatePerSecondVar = v; }

    // Side of the square, points.
    virtual float getStartSize() { return m_fStartSize; }
    virtual void setStartSize(float v) { m_fStartSize = v; }
    virtual float getStartSizeVar() { return m_fStartSizeVar; }
    virtual void setStartSizeVar(float v) { m_fStartSizeVar = v; }
    virtual float getEndSize() { return m_fEndSize; }
    virtual void setEndSize(float v) { m_fEndSize = v; }
    virtual float getEndSizeVar() { return m_fEndSizeVar; }
    virtual void setEndSizeVar(float v) { m_fEndSizeVar = v; }
    // Channels 0..1.
    virtual const ccColor4F& getStartColor() { return m_tStartColor; }
    virtual void setStartColor(const ccColor4F& v) { m_tStartColor = v; }
    virtual const ccColor4F& getStartColorVar() { return m_tStartColorVar; }
    virtual void setStartColorVar(const ccColor4F& v) { m_tStartColorVar = v; }
    virtual const ccColor4F& getEndColor() { return m_tEndColor; }
    virtual void setEndColor(const ccColor4F& v) { m_tEndColor = v; }
    virtual const ccColor4F& getEndColorVar() { return m_tEndColorVar; }
    virtual void setEndColorVar(const ccColor4F& v) { m_tEndColorVar = v; }
    // Degrees.
    virtual float getStartSpin() { return m_fStartSpin; }
    virtual void setStartSpin(float v) { m_fStartSpin = v; }
    virtual float getStartSpinVar() { return m_fStartSpinVar; }
    virtual void setStartSpinVar(float v) { m_fStartSpinVar = v; }
    virtual float getEndSpin() { return m_fEndSpin; }
    virtual void setEndSpin(float v) { m_fEndSpin = v; }
    virtual float getEndSpinVar() { return m_fEndSpinVar; }
    virtual void setEndSpinVar(float v) { m_fEndSpinVar = v; }
    // Particles per second; 0 emits nothing and stops the duration's clock.
    virtual float getEmissionRate() { return m_fEmissionRate; }
    virtual void setEmissionRate(float v) { m_fEmissionRate = v; }
    // The most particles alive at once. The storage is sized by
    // initWithTotalParticles: a larger number is cut to it (logged).
    virtual unsigned int getTotalParticles() { return m_uTotalParticles; }
    virtual void setTotalParticles(unsigned int v);

    // CCTextureProtocol. A texture without premultiplied alpha turns the
    // default blending (ONE, ONE_MINUS_SRC_ALPHA) into (SRC_ALPHA,
    // ONE_MINUS_SRC_ALPHA).
    CCTexture2D* getTexture() override { return m_pTexture; }
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    // Additive is (SRC_ALPHA, ONE); turning it off picks the texture's normal blending.
    virtual bool getIsBlendAdditive();
    virtual void setIsBlendAdditive(bool additive);
    virtual CCParticlePositionType getPositionType() { return m_ePositionType; }
    virtual void setPositionType(CCParticlePositionType v) { m_ePositionType = v; }
    // Removes itself from its parent when its last particle dies.
    virtual bool getIsAutoRemoveOnFinish() { return m_bIsAutoRemoveOnFinish; }
    virtual void setIsAutoRemoveOnFinish(bool v) { m_bIsAutoRemoveOnFinish = v; }
    virtual int getEmitterMode() { return m_nEmitterMode; }
    virtual void setEmitterMode(int v) { m_nEmitterMode = v; }

    // Room for count particles (1 to kCCParticleMaxTotalParticles; anything else
    // is refused with a logged error), active, default blending, free position
    // type, gravity mode, no auto remove; schedules the update at priority 1.
    // Called again, it starts over with fresh storage.
    virtual bool initWithTotalParticles(unsigned int count);
    // Writes the particle's quad (the drawing subclass); drawingPosition in pixels.
    virtual void updateQuadWithParticle(ccParticle* particle, const CCPoint& drawingPosition) {}
    // After every update's walk over the particles.
    virtual void postStep() {}

    // Emits one particle; false when full.
    bool addParticle();
    // One frame: emission, then every particle moved or dropped.
    void update(float dt) override;

    // The particle storage (total-particles entries; the first getParticleCount()
    // are alive), for drawing subclasses and tests.
    const ccParticle* getParticles() const { return m_pParticles; }
    float getElapsed() const { return m_fElapsed; }

protected:
    // Whether an emitter may be made for count particles; logs a refusal.
    static bool acceptsTotalParticles(unsigned int count);
    void initParticle(ccParticle* particle);
    // The emitter's origin as a free or relative particle's start position, pixels.
    CCPoint currentPosition();
    // Particles the storage holds.
    unsigned int capacity() const { return m_uCapacity; }

    float m_fElapsed = 0.f;
    struct {
        CCPoint gravity;
        float speed = 0.f, speedVar = 0.f;
        float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
        float radialAccel = 0.f, radialAccelVar = 0.f;
    } modeA;
    struct {
        float startRadius = 0.f, startRadiusVar = 0.f;
        float endRadius = 0.f, endRadiusVar = 0.f;
        float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    } modeB;
    bool m_bIsActive = true;
    unsigned int m_uParticleCount = 0;
    float m_fDuration = 0.f;
    CCPoint m_tSourcePosition;
    CCPoint m_tPosVar;
    float m_fLife = 0.f, m_fLifeVar = 0.f;
    float m_fAngle = 0.f, m_fAngleVar = 0.f;
    float m_fStartSize = 0.f, m_fStartSizeVar = 0.f;
    float m_fEndSize = 0.f, m_fEndSizeVar = 0.f;
    ccColor4F m_tStartColor{}, m_tStartColorVar{};
    ccColor4F m_tEndColor{}, m_tEndColorVar{};
    float m_fStartSpin = 0.f, m_fStartSpinVar = 0.f;
    float m_fEndSpin = 0.f, m_fEndSpinVar = 0.f;
    float m_fEmissionRate = 0.f;
    unsigned int m_uTotalParticles = 0;
    CCTexture2D* m_pTexture = nullptr;
    ccBlendFunc m_tBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};
    CCParticlePositionType m_ePositionType = kCCPositionTypeFree;
    bool m_bIsAutoRemoveOnFinish = false;
    int m_nEmitterMode = kCCParticleModeGravity;

    ccParticle* m_pParticles = nullptr;
    unsigned int m_uCapacity = 0;
    float m_fEmitCounter = 0.f;      // seconds of emission not yet turned into particles
    unsigned int m_uParticleIdx = 0; // the particle being processed; after a walk, how many were
};
