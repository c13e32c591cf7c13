#pragma once
// GameRandom: the one random source of the game. Every draw of the battle, the
// widgets and the missions goes through it, on one of two streams:
//   Logic  what changes the game: gem types, the refill bag, enemy start
//          counters, skill draws, tips;
//   Looks  what only changes the picture: shakes, jitters, arcs, fireworks.
// The streams are independent, so a battle replays from its logic seed and the
// player's moves however many frames (and so looks draws) are drawn.
//
// Each stream is a small generator of its own (splitmix64 seeding a
// xoshiro128**), so a seed gives the same sequence on every machine and
// standard library. The shared source is seeded from the system on first use;
// tests and replays seed it. ccResetWorld() drops it, and the next use seeds a
// fresh one from the system again.
//
// Main thread only.
#include <cstdint>

enum class RandomStream { Logic, Looks };

class GameRandomStream {
public:
    explicit GameRandomStream(uint64_t seed = 0) { reseed(seed); }

    // Restarts the stream's sequence for this seed.
    void reseed(uint64_t seed);
    uint64_t seed() const { return m_seed; }

    // A full 32-bit draw.
    uint32_t next();
    // Uniform in [0, bound), without modulo bias; 0 for a bound of 0.
    uint32_t below(uint32_t bound);
    // Uniform in [low, high], both included; the bounds may come in either order.
    int between(int low, int high);
    // Uniform in [0, 1).
    float unit();

private:
    uint64_t m_seed = 0;
    uint32_t m_state[4] = {};
};

class GameRandom {
public:
    // The shared source, created (and seeded from the system) on first use.
    static GameRandom* shared();
    // Forgets the shared source (registered with ccRegisterWorldPurge).
    static void purge();

    // Seeds both streams from one seed (each stream gets its own sequence).
    void seed(uint64_t seed);
    // Seeds one stream; the other keeps its place.
    void seed(RandomStream stream, uint64_t seed);

    GameRandomStream& stream(RandomStream which) { return which == RandomStream::Logic ? m_logic : m_looks; }
    GameRandomStream& logic() { return m_logic; }
    GameRandomStream& looks() { return m_looks; }

private:
    GameRandom();

    GameRandomStream m_logic;
    GameRandomStream m_looks;
};

// Short forms over the shared source.
inline uint32_t randomLogicBelow(uint32_t bound) {
    return GameRandom::shared()->logic().below(bound);
}
inline uint32_t randomLooksBelow(uint32_t bound) {
    return GameRandom::shared()->looks().below(bound);
}
