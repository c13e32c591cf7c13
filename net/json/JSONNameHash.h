#pragma once
// The hash of a JSON member name wherever names are kept in a table (the name
// index of a large object, the reader's kept names). A document's sender
// chooses its names, and with a hash it can work out it can choose names that
// all fall on one place of a table, so that every name added walks past all
// the others. This hash is SipHash-1-3 under a 128-bit key drawn from the
// system's secure random source once per process: names cannot be chosen to
// collide without the key, which is never written anywhere and differs in
// every process (a forked child shares its parent's).
//
// Thread safe; the key is drawn by the first call.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// SipHash-c-d of `text` under the key (k0, k1): the 128-bit key's first and
// second eight bytes read as little-endian words.
template <int CompressionRounds, int FinalRounds>
uint64_t sipHash(uint64_t k0, uint64_t k1, std::string_view text);

// The name's hash under this process's key.
uint64_t jsonNameHash(std::string_view name);

// For unordered containers keyed by names.
struct JSONNameHasher {
    size_t operator()(std::string_view name) const { return static_cast<size_t>(jsonNameHash(name)); }
};

namespace jsonnamehash {

inline uint64_t rotateLeft(uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

inline uint64_t littleEndianWord(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

inline uint64_t littleEndianTail(const char* bytes, size_t count) {
    uint64_t word = 0;
    for (size_t i = 0; i < count; ++i)
        word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return word;
}

struct SipState {
    uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = rotateLeft(v1, 13);
        v1 ^= v0;
        v0 = rotateLeft(v0, 32);
        v2 += v3;
        v3 = rotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotateLeft(v1, 17);
        v1 ^= v2;
        v2 = rotateLeft(v2, 32);
    }
    template <int Rounds> void absorb(uint64_t word) {
        v3 ^= word;
        for (int i = 0; i < Rounds; ++i)
            round();
        v0 ^= word;
    }
};

} // namespace jsonnamehash

template <int CompressionRounds, int FinalRounds>
uint64_t sipHash(uint64_t k0, uint64_t k1, std::string_view text) {
    jsonnamehash::SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull,
                             k0 ^ 0x6c7967656e657261ull, k1 ^ 0x7465646279746573ull};
    const char* at = text.data();
    const size_t whole = text.size() / 8;
    for (size_t i = 0; i < whole; ++i, at += 8)
        s.absorb<CompressionRounds>(jsonnamehash::littleEndianWord(at));
    // The last word: the bytes left over, and the length's low byte on top.
    const uint64_t last =
        jsonnamehash::littleEndianTail(at, text.size() % 8) | (static_cast<uint64_t>(text.size()) << 56);
    s.absorb<CompressionRounds>(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < FinalRounds; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}
