#include "net/codec/Des.h"

#include <array>
#include <cstdint>
#include <cstring>

// Table-driven DES. The eight S-boxes are folded together with the P
// permutation into eight tables of 64 words, so a round is eight lookups. The
// expansion E is two rotations of the right half, each giving four 6-bit
// groups at byte boundaries that meet subkey words laid out the same way. The
// initial and final permutations are five masked swaps each. Blocks are run
// four at a time, which lets their lookups overlap.

namespace {

// The standard's tables, bit numbers counted from 1 at the most significant end.
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// The S-boxes: four rows of sixteen each.
constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

constexpr uint32_t rotl(uint32_t x, unsigned n) {
    return (x << n) | (x >> ((32 - n) & 31));
}

// kSP[i][g]: S-box i on the 6-bit group g (its first bit the most significant),
// its four bits put where P sends them.
constexpr std::array<std::array<uint32_t, 64>, 8> makeSP() {
    std::array<std::array<uint32_t, 64>, 8> table{};
    for (int box = 0; box < 8; ++box)
        for (int g = 0; g < 64; ++g) {
            const int row = ((g >> 4) & 2) | (g & 1);
            const int column = (g >> 1) & 15;
            const uint32_t before = static_cast<uint32_t>(kS[box][row][column]) << (28 - 4 * box);
            uint32_t after = 0;
            for (int bit = 0; bit < 32; ++bit)
                if (before & (1u << (31 - (kP[bit] - 1))))
                    after |= 1u << (31 - bit);
            table[box][g] = after;
        }
    return table;
}
constexpr auto kSP = makeSP();

// Swaps the bits of `a` under mask << shift with those of `b` under mask.
inline void swapBits(uint32_t& a, uint32_t& b, unsigned shift, uint32_t mask) {
    const uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

// The initial permutation of the block (hi, lo) into the halves (l, r).
inline void initialPermutation(uint32_t& hi, uint32_t& lo) {
    swapBits(hi, lo, 4, 0x0f0f0f0fu);
    swapBits(hi, lo, 16, 0x0000ffffu);
    swapBits(lo, hi, 2, 0x33333333u);
    swapBits(lo, hi, 8, 0x00ff00ffu);
    swapBits(hi, lo, 1, 0x55555555u);
    // hi now holds L0 and lo R0.
}

// The inverse of initialPermutation.
inline void finalPermutation(uint32_t& hi, uint32_t& lo) {
    swapBits(hi, lo, 1, 0x55555555u);
    swapBits(lo, hi, 8, 0x00ff00ffu);
    swapBits(lo, hi, 2, 0x33333333u);
    swapBits(hi, lo, 16, 0x0000ffffu);
    swapBits(hi, lo, 4, 0x0f0f0f0fu);
}

// A subkey as two words matching the two rotations of the right half: x holds
// the 6-bit key groups of S-boxes 1, 7, 5, 3 (low byte first), y those of 2, 8, 6, 4.
struct Subkey {
    uint32_t x, y;
};
using Schedule = std::array<Subkey, 16>;

// Blocks run side by side.
constexpr size_t kGroup = 4;

inline uint32_t feistel(uint32_t r, const Subkey& k) {
    const uint32_t x = rotl(r, 5) ^ k.x;
    const uint32_t y = rotl(r, 9) ^ k.y;
    return kSP[0][x & 63] | kSP[6][(x >> 8) & 63] | kSP[4][(x >> 16) & 63] | kSP[2][(x >> 24) & 63] |
           kSP[1][y & 63] | kSP[7][(y >> 8) & 63] | kSP[5][(y >> 16) & 63] | kSP[3][(y >> 24) & 63];
}

Schedule makeSchedule(const uint8_t key[8]) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | key[i];
    uint64_t cd = 0; // 56 bits: C in the upper 28, D in the lower
    for (int bit = 0; bit < 56; ++bit)
        cd = (cd << 1) | ((k >> (64 - kPC1[bit])) & 1);
    uint32_t c = static_cast<uint32_t>(cd >> 28), d = static_cast<uint32_t>(cd & 0x0fffffff);
    Schedule schedule{};
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0fffffff;
            d = ((d << 1) | (d >> 27)) & 0x0fffffff;
        }
        const uint64_t joined = (static_cast<uint64_t>(c) << 28) | d;
        uint32_t groups[8] = {};
        for (int bit = 0; bit < 48; ++bit)
            groups[bit / 6] =
                (groups[bit / 6] << 1) | static_cast<uint32_t>((joined >> (56 - kPC2[bit])) & 1);
        schedule[round].x = groups[0] | groups[6] << 8 | groups[4] << 16 | groups[2] << 24;
        schedule[round].y = groups[1] | groups[7] << 8 | groups[5] << 16 | groups[3] << 24;
    }
    return schedule;
}

inline uint32_t loadBE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void storeBE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Runs N blocks at `p` side by side.
template <size_t N> inline void runGroup(uint8_t* p, const Subkey (&keys)[16]) {
    uint32_t l[N], r[N];
    for (size_t i = 0; i < N; ++i) {
        l[i] = loadBE(p + 8 * i);
        r[i] = loadBE(p + 8 * i + 4);
        initialPermutation(l[i], r[i]);
    }
    // The halves take turns; after the last round R16 comes first.
    for (int round = 0; round < 16; round += 2) {
        for (size_t i = 0; i < N; ++i)
            l[i] ^= feistel(r[i], keys[round]);
        for (size_t i = 0; i < N; ++i)
            r[i] ^= feistel(l[i], keys[round + 1]);
    }
    for (size_t i = 0; i < N; ++i) {
        finalPermutation(r[i], l[i]);
        storeBE(p + 8 * i, r[i]);
        storeBE(p + 8 * i + 4, l[i]);
    }
}

// Runs `count` whole blocks in place.
void runBlocks(uint8_t* bytes, size_t count, const Schedule& schedule, bool decrypt) {
    Subkey keys[16];
    for (int i = 0; i < 16; ++i)
        keys[i] = schedule[decrypt ? 15 - i : i];
    size_t b = 0;
    for (; b + kGroup <= count; b += kGroup)
        runGroup<kGroup>(bytes + b * 8, keys);
    for (; b < count; ++b)
        runGroup<1>(bytes + b * 8, keys);
}

// The schedule of the last key this thread used: the codec uses one key all along.
const Schedule& scheduleFor(std::string_view key) {
    struct Kept {
        uint8_t key[8] = {};
        bool ready = false;
        Schedule schedule{};
    };
    static thread_local Kept kept;
    uint8_t block[8] = {};
    std::memcpy(block, key.data(), key.size() < sizeof block ? key.size() : sizeof block);
    if (!kept.ready || std::memcmp(block, kept.key, sizeof block) != 0) {
        kept.schedule = makeSchedule(block);
        std::memcpy(kept.key, block, sizeof block);
        kept.ready = true;
    }
    return kept.schedule;
}

std::string desRun(std::string_view data, std::string_view key, bool decrypt) {
    std::string blocks;
    blocks.reserve((data.size() + 7) / 8 * 8);
    blocks.assign(data);
    desInPlace(blocks, key, decrypt);
    return blocks;
}

} // namespace

void desInPlace(std::string& data, std::string_view key, bool decrypt) {
    data.resize((data.size() + 7) / 8 * 8, '\0');
    if (data.empty())
        return;
    runBlocks(reinterpret_cast<uint8_t*>(data.data()), data.size() / 8, scheduleFor(key), decrypt);
}

std::string desEncrypt(std::string_view data, std::string_view key) {
    return desRun(data, key, false);
}

std::string desDecrypt(std::string_view data, std::string_view key) {
    return desRun(data, key, true);
}
