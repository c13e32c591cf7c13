#include "common/GameRandom.h"

#include <random>
#include <utility>

#include "engine/support/CCWorldReset.h"

namespace {

GameRandom* s_shared = nullptr;

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t systemSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// The looks stream's seed is derived from the logic seed, so one number
// reproduces both, yet their sequences are unrelated.
constexpr uint64_t kLooksSalt = 0x6C6F6F6B73ull; // "looks"

} // namespace

void GameRandomStream::reseed(uint64_t seed) {
    m_seed = seed;
    uint64_t x = seed;
    for (int i = 0; i < 4; i += 2) {
        const uint64_t v = splitmix64(x);
        m_state[i] = static_cast<uint32_t>(v);
        m_state[i + 1] = static_cast<uint32_t>(v >> 32);
    }
    // xoshiro must not start from all zeros; splitmix64 never gives four zero
    // words in a row, but keep the generator safe whatever changes above.
    if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0)
        m_state[0] = 1;
}

uint32_t GameRandomStream::next() {
    // xoshiro128**
    const uint32_t result = rotl(m_state[1] * 5, 7) * 9;
    const uint32_t t = m_state[1] << 9;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 11);
    return result;
}

uint32_t GameRandomStream::below(uint32_t bound) {
    if (bound < 2)
        return 0;
    // Draws that fall in the short last span are thrown away, so every value is
    // equally likely.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const uint32_t draw = next();
        if (draw >= threshold)
            return draw % bound;
    }
}

int GameRandomStream::between(int low, int high) {
    if (low > high)
        std::swap(low, high);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    if (span > 0xFFFFFFFFull)
        return static_cast<int>(static_cast<int64_t>(low) + next());
    return static_cast<int>(static_cast<int64_t>(low) + below(static_cast<uint32_t>(span)));
}

float GameRandomStream::unit() {
    // 24 bits: every value is exact in a float and below 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

GameRandom::GameRandom() {
    seed(systemSeed());
}

GameRandom* GameRandom::shared() {
    if (!s_shared) {
        s_shared = new GameRandom();
        ccRegisterWorldPurge("GameRandom", kCCPurgeCommon, &GameRandom::purge);
    }
    return s_shared;
}

void GameRandom::purge() {
    delete s_shared;
    s_shared = nullptr;
}

void GameRandom::seed(uint64_t value) {
    m_logic.reseed(value);
    m_looks.reseed(value ^ kLooksSalt);
}

void GameRandom::seed(RandomStream which, uint64_t value) {
    stream(which).reseed(value);
}
