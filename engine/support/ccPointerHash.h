#pragma once
// uthash for tables keyed by pointers (HASH_ADD_PTR, HASH_FIND_PTR): include
// this instead of <uthash.h>. The default hash mixes the key byte by byte; an
// address is well spread by one multiply, at a tenth of the cost, and lookups
// by target run many times a frame. Only the bucket changes: uthash walks
// entries in the order they were added whatever the hash.
#include <cstdint>
#include <cstring>

#define HASH_FUNCTION(keyptr, keylen, hashv)                                                                 \
    do {                                                                                                     \
        uintptr_t ccHashedKey_ = 0;                                                                          \
        std::memcpy(&ccHashedKey_, (keyptr), sizeof ccHashedKey_);                                           \
        (hashv) =                                                                                            \
            static_cast<unsigned>((static_cast<uint64_t>(ccHashedKey_) * 0x9E3779B97F4A7C15ull) >> 32);      \
    } while (0)

#include <uthash.h>
