// The emitter's simulation on a manual clock: emission arithmetic, life-cycle,
// motion, the seeded draws, position types, auto removal and refused sizes.
// Nothing here draws, so no GL context is needed.
#include "engine/particles/CCParticleSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/particles/CCParticleSystemQuad.h"
#include "engine/support/CCAutoreleasePool.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Keeps the drawing positions handed to the drawing subclass.
class RecordingEmitter : public CCParticleSystem {
public:
    // Called for each particle still alive in an update. Positions pile up from one update to the
    // next, so a test that counts them runs a single update or clears the list first.
    void updateQuadWithParticle(ccParticle*, const CCPoint& at) override { drawn.push_back(at); }
    std::vector<CCPoint> drawn;
};

// Owns the emitters made through emitter() and puts the shared director, scheduler and pool back
// after each test, since those singletons outlive the fixture.
class CCParticleSystemTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (CCParticleSystem* e : made) {
            // Cleanup comes before the release and before the scheduler is purged, so an emitter
            // is detached from its timers while both still exist.
            e->cleanup();
            e->release();
        }
        // One test raises the scale factor to 2; left in place, it would double the pixel values
        // in the tests that follow.
        CCDirector::sharedDirector()->setContentScaleFactor(1.f);
        CCScheduler::purgeSharedScheduler();
        // Nodes from CCNode::node() are autoreleased. With no main loop running here, this is what
        // finally frees them.
        CCPoolManager::sharedPoolManager()->pop();
    }

    // An emitter of capacity particles that lives long and emits for ever at
    // rate; nothing else set.
    RecordingEmitter* emitter(unsigned int capacity = 100, float rate = 8.f, float life = 10.f) {
        // The reference from new stays with the fixture through made. Tests may therefore go on
        // using an emitter after its parent has dropped it, and must not release it themselves.
        auto* e = new RecordingEmitter();
        EXPECT_TRUE(e->initWithTotalParticles(capacity));
        e->setDuration(kCCParticleDurationInfinity);
        // A rate of 0 turns emission off, so such an emitter holds just the particles a test adds
        // with addParticle().
        e->setEmissionRate(rate);
        e->setLife(life);
        made.push_back(e);
        return e;
    }

    std::vector<CCParticleSystem*> made;
};

TEST_F(CCParticleSystemTest, EmissionCarriesTheRemainderToTheNextFrame) {
    struct Case {
        const char* name;
        unsigned int capacity;
        float rate;
        std::vector<std::pair<float, unsigned int>> steps; // dt, particles after it
    };
    // One particle comes out each time the counter exceeds 1 / rate, and the interval is then
    // subtracted. At rate 8 the second step brings the counter to 0.25: one particle, 0.125 left.
    // The third makes it 0.625, which gives four more and leaves 0.125 again. All steps of a case
    // add up to less than the default life of 10 s, so no particle dies.
    const Case cases[] = {
        // 0.25 > 0.1 and 0.15 > 0.1: two, 0.05 left; 0.05 + 0.06 passes 0.1 again.
        {"rate 10", 100, 10.f, {{0.25f, 2}, {0.06f, 3}, {0.05f, 3}}},
        // Exactly one interval is not enough: the counter must pass it.
        {"rate 8", 100, 8.f, {{0.125f, 0}, {0.125f, 1}, {0.5f, 5}}},
        {"thirtieths", 100, 4.f, {{1 / 30.f, 0}, {6 / 30.f, 0}, {1 / 30.f, 1}}},
        // A full emitter adds nothing until particles die.
        {"full", 3, 100.f, {{1.f, 3}, {1.f, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEmitter* e = emitter(c.capacity, c.rate);
        for (const auto& [dt, count] : c.steps) {
            e->update(dt);
            EXPECT_EQ(e->getParticleCount(), count) << "after " << dt;
        }
    }
}

TEST_F(CCParticleSystemTest, ADurationStopsEmissionAndTheParticlesRunOut) {
    // Rate 8 over steps of 0.5 s: 3 particles, then 4 a step; each lives 0.75 s.
    RecordingEmitter* e = emitter(100, 8.f, 0.75f);
    e->setDuration(1.f);
    struct Step {
        unsigned int count;
        bool active;
    };
    // Each update emits first, then ages all particles, new ones included. The first three have
    // 0.25 s left after step one and die in step two, which adds four. Elapsed time is then
    // exactly 1 s, which does not yet pass the duration. Step three emits four more while the
    // older four die, passes the duration and stops; step four lets the rest die.
    const Step steps[] = {{3, true}, {4, true}, {4, false}, {0, false}};
    for (const Step& s : steps) {
        e->update(0.5f);
        EXPECT_EQ(e->getParticleCount(), s.count);
        EXPECT_EQ(e->getIsActive(), s.active);
    }
    // The updates add up to 2 s, but the clock is held at the duration once emission stops.
    EXPECT_FLOAT_EQ(e->getElapsed(), 1.f);

    // Without a rate nothing comes out and the duration's clock stands still.
    RecordingEmitter* idle = emitter(100, 0.f);
    idle->setDuration(1.f);
    // Five seconds go well past the duration of 1 s, yet the emitter stays active: a rate of 0
    // means the duration never ends it.
    idle->update(5.f);
    EXPECT_TRUE(idle->getIsActive());
    EXPECT_FLOAT_EQ(idle->getElapsed(), 0.f);
    EXPECT_EQ(idle->getParticleCount(), 0u);

    // A particle without life dies in the update that made it, undrawn.
    RecordingEmitter* stillborn = emitter(100, 8.f, 0.f);
    stillborn->update(0.5f);
    EXPECT_EQ(stillborn->getParticleCount(), 0u);
    EXPECT_TRUE(stillborn->drawn.empty());
}

TEST_F(CCParticleSystemTest, ADeadParticleIsReplacedByTheLastLivingOne) {
    RecordingEmitter* e = emitter(10, 0.f);
    e->setLife(1.f);
    e->setLifeVar(0.f);
    e->setSpeed(0.f);
    // The x coordinate tells the particles apart, and the life goes up by one second after each,
    // so they live 1, 2 and 3 s.
    for (float x : {10.f, 20.f, 30.f}) {
        e->setSourcePosition(CCPoint(x, 0));
        ASSERT_TRUE(e->addParticle());
        e->setLife(e->getLife() + 1.f);
    }
    // The first (life 1) dies after 1.5 s; the third takes its slot.
    e->update(1.5f);
    // Slots are refilled from the end, not shifted, so the order of particles changes and an index
    // does not keep meaning the same particle.
    ASSERT_EQ(e->getParticleCount(), 2u);
    EXPECT_FLOAT_EQ(e->getParticles()[0].pos.x, 30.f);
    EXPECT_FLOAT_EQ(e->getParticles()[1].pos.x, 20.f);
    // The third particle, moved into slot 0, still has its turn in this same update. An update
    // that stepped past the slot after the swap would draw one position too few.
    ASSERT_EQ(e->drawn.size(), 2u);
}

// One particle made with a seeded generator takes its draws in a fixed order;
// the same seed gives the same particle.
TEST_F(CCParticleSystemTest, SeededDrawsComeInAFixedOrder) {
    // Both modes take the same draws up to the angle and part ways after it.
    for (int mode : {kCCParticleModeGravity, kCCParticleModeRadius}) {
        SCOPED_TRACE(mode);
        RecordingEmitter* e = emitter(10, 0.f);
        e->setEmitterMode(mode);
        e->setLife(2.f);
        e->setLifeVar(0.5f);
        e->setSourcePosition(CCPoint(5, 6));
        e->setPosVar(CCPoint(3, 4));
        // The variances are non-zero throughout, since a zero one would hide a draw that was
        // missing or out of place. Start alpha, 1 plus or minus 0.5, goes over 1 for positive
        // draws and end colours go below 0 for negative ones, so clamping is covered too.
        e->setStartColor({0.5f, 0.5f, 0.5f, 1.f});
        e->setStartColorVar({0.2f, 0.3f, 0.4f, 0.5f});
        e->setEndColor({0.f, 0.f, 0.f, 0.f});
        e->setEndColorVar({0.1f, 0.1f, 0.1f, 0.1f});
        e->setStartSize(10.f);
        e->setStartSizeVar(4.f);
        e->setEndSize(20.f);
        e->setEndSizeVar(2.f);
        e->setStartSpin(0.f);
        e->setStartSpinVar(30.f);
        e->setEndSpin(90.f);
        e->setEndSpinVar(10.f);
        e->setAngle(90.f);
        e->setAngleVar(20.f);
        e->setSpeed(100.f);
        e->setSpeedVar(10.f);
        // The gravity values here and the radius values below are set in both modes; the emitter
        // draws for its current mode alone, or the replay would fall out of step.
        e->setRadialAccel(5.f);
        e->setRadialAccelVar(1.f);
        e->setTangentialAccel(7.f);
        e->setTangentialAccelVar(2.f);
        e->setStartRadius(40.f);
        e->setStartRadiusVar(5.f);
        e->setEndRadius(10.f);
        e->setEndRadiusVar(3.f);
        e->setRotatePerSecond(45.f);
        e->setRotatePerSecondVar(15.f);

        std::srand(20240607);
        ASSERT_TRUE(e->addParticle());
        const ccParticle p = e->getParticles()[0];

        // Back to the same seed, so that the calls to r() below replay the numbers the particle
        // took. The order of these statements is the order under test: moving one shifts the draws
        // after it.
        std::srand(20240607);
        auto r = [] { return ccParticleRandomMinus1To1(); };
        auto unit = [](float v) { return std::fmin(1.f, std::fmax(0.f, v)); };
        const float ttl = 2.f + 0.5f * r();
        EXPECT_FLOAT_EQ(p.timeToLive, ttl);
        const float x = 5 + 3 * r();
        const float y = 6 + 4 * r();
        EXPECT_FLOAT_EQ(p.pos.x, x);
        EXPECT_FLOAT_EQ(p.pos.y, y);
        // Declarators in one declaration are evaluated from left to right, so the draws come as
        // red, green, blue and alpha. Putting them in the operands of one expression would leave
        // their order open.
        const float sr = unit(0.5f + 0.2f * r()), sg = unit(0.5f + 0.3f * r()), sb = unit(0.5f + 0.4f * r()),
                    sa = unit(1.f + 0.5f * r());
        const float er = unit(0.1f * r()), eg = unit(0.1f * r()), eb = unit(0.1f * r()),
                    ea = unit(0.1f * r());
        EXPECT_FLOAT_EQ(p.color.r, sr);
        EXPECT_FLOAT_EQ(p.color.a, sa);
        // Changes are stored per second of the particle's own life, drawn above, so each value
        // arrives at its end as the particle dies. These checks take no draws and can stand in any
        // order.
        EXPECT_FLOAT_EQ(p.deltaColor.g, (eg - sg) / ttl);
        EXPECT_FLOAT_EQ(p.deltaColor.b, (eb - sb) / ttl);
        EXPECT_FLOAT_EQ(p.deltaColor.r, (er - sr) / ttl);
        EXPECT_FLOAT_EQ(p.deltaColor.a, (ea - sa) / ttl);
        // Sizes are cut off at 0. With these settings they stay within 6 to 14 and 18 to 22, so
        // the cut does not act here.
        const float startSize = std::fmax(0.f, 10 + 4 * r());
        const float endSize = std::fmax(0.f, 20 + 2 * r());
        EXPECT_FLOAT_EQ(p.size, startSize);
        EXPECT_FLOAT_EQ(p.deltaSize, (endSize - startSize) / ttl);
        const float startSpin = 30 * r();
        const float endSpin = 90 + 10 * r();
        EXPECT_FLOAT_EQ(p.rotation, startSpin);
        EXPECT_FLOAT_EQ(p.deltaRotation, (endSpin - startSpin) / ttl);
        // The angle is drawn in degrees before the mode matters, then turned into radians.
        const float angle = (90 + 20 * r()) * kPi / 180;
        if (mode == kCCParticleModeGravity) {
            const float speed = 100 + 10 * r();
            EXPECT_NEAR(p.dir.x, std::cos(angle) * speed, 1e-4);
            EXPECT_NEAR(p.dir.y, std::sin(angle) * speed, 1e-4);
            // The macro evaluates its arguments once, so a draw written inside it counts as
            // exactly one.
            EXPECT_FLOAT_EQ(p.radialAccel, 5 + 1 * r());
            EXPECT_FLOAT_EQ(p.tangentialAccel, 7 + 2 * r());
        } else {
            const float startRadius = 40 + 5 * r();
            const float endRadius = 10 + 3 * r();
            EXPECT_FLOAT_EQ(p.radius, startRadius);
            EXPECT_FLOAT_EQ(p.deltaRadius, (endRadius - startRadius) / ttl);
            EXPECT_NEAR(p.angle, angle, 1e-6);
            EXPECT_NEAR(p.degreesPerSecond, (45 + 15 * r()) * kPi / 180, 1e-6);
        }
    }
}

TEST_F(CCParticleSystemTest, ParticlesMoveByGravityOrAroundACircle) {
    struct Case {
        const char* name;
        std::function<void(CCParticleSystem*)> setUp;
        float dt;
        CCPoint position;
    };
    // Velocity is changed first and the particle then moves with the new velocity. For the first
    // case, 1.5 s of gravity -10 gives a vertical speed of -15, and 1.5 s at that speed gives
    // -22.5. The results thus belong to a single step of dt; several smaller steps would end
    // elsewhere.
    const Case cases[] = {
        {"speed and gravity",
         [](CCParticleSystem* e) {
             e->setSpeed(100);
             e->setGravity(CCPoint(0, -10));
         },
         1.5f, CCPoint(150, -22.5f)},
        {"radial acceleration pushes away from the emitter",
         [](CCParticleSystem* e) {
             e->setSourcePosition(CCPoint(10, 0));
             // The direction from the emitter to (10, 0) is (1, 0). Acceleration 10 for 1 s gives
             // speed 10 along it, and the move ends at x = 20.
             e->setRadialAccel(10);
         },
         1.f, CCPoint(20, 0)},
        {"tangential acceleration turns anticlockwise",
         [](CCParticleSystem* e) {
             e->setSourcePosition(CCPoint(10, 0));
             // The same direction turned a quarter anticlockwise is (0, 1), so the particle gains
             // 10 in y and keeps its x.
             e->setTangentialAccel(10);
         },
         1.f, CCPoint(10, 10)},
        {"radial acceleration at the emitter itself does nothing",
         [](CCParticleSystem* e) { e->setRadialAccel(10); }, 1.f, CCPoint(0, 0)},
        {"radius kept, a quarter turn",
         [](CCParticleSystem* e) {
             // In this mode the position is minus the cosine and minus the sine of the angle,
             // times the radius. From angle 0 a turn of 90 degrees at radius 50 therefore gives
             // (0, -50), not (0, 50).
             e->setEmitterMode(kCCParticleModeRadius);
             e->setStartRadius(50);
             e->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
             e->setRotatePerSecond(90);
         },
         1.f, CCPoint(0, -50)},
        {"radius shrinking towards the end radius",
         [](CCParticleSystem* e) {
             e->setEmitterMode(kCCParticleModeRadius);
             // The radius falls from 50 to 0 over 2 s, so it is 25 after one second. At angle 0
             // the minus sign puts the particle at x = -25.
             e->setLife(2);
             e->setStartRadius(50);
             e->setEndRadius(0);
         },
         1.f, CCPoint(-25, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEmitter* e = emitter(10, 0.f);
        c.setUp(e);
        ASSERT_TRUE(e->addParticle());
        e->update(c.dt);
        // Also guards the index below: an update that drew nothing ends the test here.
        ASSERT_EQ(e->drawn.size(), 1u);
        EXPECT_NEAR(e->drawn[0].x, c.position.x, 1e-3);
        EXPECT_NEAR(e->drawn[0].y, c.position.y, 1e-3);
    }
}

TEST_F(CCParticleSystemTest, ColourSizeAndSpinRunFromStartToEnd) {
    RecordingEmitter* e = emitter(10, 0.f, 2.f);
    e->setStartColor({1, 0, 0, 1});
    e->setEndColor({0, 0, 1, 0});
    e->setStartSize(10);
    e->setEndSize(30);
    e->setEndSpin(90);
    ASSERT_TRUE(e->addParticle());
    // The first particle worked out its rate of change when it was added, so this setting affects
    // the second one alone.
    e->setEndSize(kCCParticleStartSizeEqualToEndSize);
    ASSERT_TRUE(e->addParticle());
    // Half of the 2 s life, so each value is midway: size 10 to 30 gives 20, spin 0 to 90 gives
    // 45.
    e->update(1.f);

    const ccParticle& p = e->getParticles()[0];
    EXPECT_FLOAT_EQ(p.color.r, 0.5f);
    EXPECT_FLOAT_EQ(p.color.b, 0.5f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
    EXPECT_FLOAT_EQ(p.size, 20.f);
    EXPECT_FLOAT_EQ(p.rotation, 45.f);
    EXPECT_FLOAT_EQ(e->getParticles()[1].size, 10.f); // end size -1 keeps the start size
}

// A particle born at the emitter; then the emitter (or its parent) moves 10
// points right. Free particles stay in the world, relative ones follow the
// parent, grouped ones follow the emitter.
TEST_F(CCParticleSystemTest, PositionTypesDecideWhatParticlesFollow) {
    struct Case {
        CCParticlePositionType type;
        bool moveParent;
        float drawnX;
    };
    // Drawing positions are in the emitter's own space. A particle left behind at 0 while the
    // emitter moves to 10 is drawn at -10; one that moves along stays at 0. A moved parent leaves
    // the emitter's position within it unchanged, which is why a relative particle then stays at
    // 0.
    const Case cases[] = {
        {kCCPositionTypeFree, false, -10},  {kCCPositionTypeRelative, false, -10},
        {kCCPositionTypeGrouped, false, 0}, {kCCPositionTypeFree, true, -10},
        {kCCPositionTypeRelative, true, 0}, {kCCPositionTypeGrouped, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.moveParent ? " parent moved" : " emitter moved"));
        CCNode* parent = CCNode::node();
        RecordingEmitter* e = emitter(10, 0.f);
        parent->addChild(e);
        e->setPositionType(c.type);
        // Added before the move, because a particle remembers where the emitter was at its birth.
        // Added afterwards, it would be drawn at 0 for every type.
        ASSERT_TRUE(e->addParticle());
        (c.moveParent ? static_cast<CCNode*>(parent) : e)->setPosition(CCPoint(10, 0));
        e->update(0.1f);
        ASSERT_EQ(e->drawn.size(), 1u);
        EXPECT_FLOAT_EQ(e->drawn[0].x, c.drawnX);
        parent->removeChild(e, true);
    }
}

TEST_F(CCParticleSystemTest, AutoRemoveTakesTheFinishedEmitterOffItsParent) {
    CCNode* parent = CCNode::node();
    parent->retain();
    // The parent has to be running before the emitter is added, so that the emitter enters with it
    // and the scheduler's ticks reach its update.
    parent->onEnter();
    // Particles come every 0.125 s. The first tick makes one and leaves 0.075 on the counter; the
    // second raises that to 0.275, enough for two. Elapsed time is then 0.4 s, past the duration
    // of 0.25, and the first particle has outlived its 0.3 s.
    RecordingEmitter* e = emitter(10, 8.f, 0.3f);
    e->setDuration(0.25f);
    e->setIsAutoRemoveOnFinish(true);
    parent->addChild(e);

    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    scheduler->tick(0.2f); // one particle
    EXPECT_EQ(e->getParticleCount(), 1u);
    scheduler->tick(0.2f); // two more, then emission is over; the first dies
    EXPECT_EQ(e->getParticleCount(), 2u);
    EXPECT_FALSE(e->getIsActive());
    // Emission has ended but two particles are alive, and removal waits for the last of them.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    scheduler->tick(0.2f); // the last ones die
    // The emitter leaves its parent from within its own update. The fixture's reference keeps it
    // alive for the checks that follow.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(e->getParent(), nullptr);

    // Its update stopped: further frames leave it alone.
    e->drawn.clear();
    e->setIsAutoRemoveOnFinish(false);
    e->setSourcePosition(CCPoint(1, 1));
    // The new particle lives 0.3 s, longer than the next tick, so an update that was still
    // scheduled would draw it.
    ASSERT_TRUE(e->addParticle());
    scheduler->tick(0.1f);
    EXPECT_TRUE(e->drawn.empty());
    // Pairs with the onEnter() above, before the reference taken by retain() is given back.
    parent->onExit();
    parent->release();
}

// More particles than the storage was made for would be written past it.
TEST_F(CCParticleSystemTest, TotalParticlesAreCutToTheStorage) {
    RecordingEmitter* e = emitter(4, 1000.f, 1.5f);
    LogCapture log;
    e->setTotalParticles(100);
    EXPECT_TRUE(log.contains(CCLogLevel::Error, "cut")) << log.text();
    EXPECT_EQ(e->getTotalParticles(), 4u);
    // A rate of 1000 would give far more than four in a second, so the storage is what stops it.
    e->update(1.f);
    EXPECT_EQ(e->getParticleCount(), 4u);

    e->setTotalParticles(2); // fewer is a limit on emission
    // Four particles are already over the new limit, so nothing is emitted, and then all four
    // reach the end of their 1.5 s. Emission comes before ageing, so the free places are filled in
    // the next update.
    e->update(1.f);
    EXPECT_EQ(e->getParticleCount(), 0u);
    e->update(0.5f);
    EXPECT_EQ(e->getParticleCount(), 2u);
}

// A game emitter made the way the game's emitter classes make theirs: a
// refused initialisation leaves one reference, which the factory drops.
class GameEmitter : public CCParticleSystemQuad {
public:
    static int destroyed;
    ~GameEmitter() override { ++destroyed; }
    static GameEmitter* emitterWithTotalParticles(unsigned int count) {
        auto* e = new GameEmitter();
        if (!e->initWithTotalParticles(count)) {
            // Initialisation that fails must neither release the object nor leave it retained
            // elsewhere. The first would make the release below one too many, the second would
            // keep the emitter from being destroyed.
            EXPECT_EQ(e->retainCount(), 1u) << "nothing may keep a refused emitter";
            e->release();
            return nullptr;
        }
        // Handed to the pool on success only; a refused emitter is released directly, so it is
        // destroyed before the factory returns.
        e->autorelease();
        return e;
    }
};
int GameEmitter::destroyed = 0;

TEST_F(CCParticleSystemTest, ZeroAndHugeCountsAreRefusedAndFreedOnce) {
    // The count below the allowed range, the first one above it and the largest an unsigned int
    // can hold.
    for (unsigned int count : {0u, kCCParticleMaxTotalParticles + 1, UINT_MAX}) {
        SCOPED_TRACE(count);
        // Reset in each pass, so the check for 1 means this emitter was destroyed, and exactly
        // once.
        GameEmitter::destroyed = 0;
        LogCapture log;
        EXPECT_EQ(GameEmitter::emitterWithTotalParticles(count), nullptr);
        EXPECT_TRUE(log.contains("refused")) << log.text();
        EXPECT_EQ(GameEmitter::destroyed, 1);

        // The base class on its own has to leave its one reference to the caller in the same way.
        auto* plain = new CCParticleSystem();
        EXPECT_FALSE(plain->initWithTotalParticles(count));
        EXPECT_EQ(plain->retainCount(), 1u);
        plain->release();
    }
    // A refused count leaves an emitter that was already made untouched.
    RecordingEmitter* e = emitter(5, 0.f);
    ASSERT_TRUE(e->addParticle());
    {
        // The inner scope ends the capture before the checks after it.
        LogCapture quiet;
        EXPECT_FALSE(e->initWithTotalParticles(0));
    }
    // The count is judged before existing storage or particles are touched, so both capacity and
    // the living particle survive.
    EXPECT_EQ(e->getTotalParticles(), 5u);
    EXPECT_EQ(e->getParticleCount(), 1u);
}

TEST_F(CCParticleSystemTest, InitialisationSetsTheDefaults) {
    // The helper sets duration, rate and life itself, so the defaults of those three cannot be
    // checked through it.
    RecordingEmitter* e = emitter(7);
    EXPECT_TRUE(e->getIsActive());
    EXPECT_EQ(e->getTotalParticles(), 7u);
    EXPECT_EQ(e->getPositionType(), kCCPositionTypeFree);
    EXPECT_EQ(e->getEmitterMode(), kCCParticleModeGravity);
    EXPECT_FALSE(e->getIsAutoRemoveOnFinish());
    EXPECT_EQ(e->getBlendFunc().src, 1u);
    EXPECT_EQ(e->getBlendFunc().dst, 771u);
    e->setIsBlendAdditive(true);
    EXPECT_TRUE(e->getIsBlendAdditive());
    EXPECT_EQ(e->getBlendFunc().src, 770u); // source alpha, one
    EXPECT_EQ(e->getBlendFunc().dst, 1u);
    // The blending returns to the pair it had after initialisation.
    e->setIsBlendAdditive(false); // no texture: the premultiplied default
    EXPECT_EQ(e->getBlendFunc().src, 1u);
    EXPECT_EQ(e->getBlendFunc().dst, 771u);
}

TEST_F(CCParticleSystemTest, PropertiesAreInPointsAndParticlesInPixels) {
    // Set before the emitter is made, so its properties and its particle are handled at the same
    // scale. TearDown puts it back to 1.
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    RecordingEmitter* e = emitter(10, 0.f);
    e->setSourcePosition(CCPoint(3, 4));
    e->setStartSize(5);
    e->setSpeed(10);
    ASSERT_TRUE(e->addParticle());
    const ccParticle& p = e->getParticles()[0];
    EXPECT_FLOAT_EQ(p.pos.x, 6.f);
    EXPECT_FLOAT_EQ(p.pos.y, 8.f);
    EXPECT_FLOAT_EQ(p.size, 10.f);
    // Speed 10 doubles to 20 pixels a second, and at the default angle of 0 all of it lies along
    // x.
    EXPECT_FLOAT_EQ(p.dir.x, 20.f);
}

} // namespace
