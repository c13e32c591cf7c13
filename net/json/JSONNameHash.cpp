#include "net/json/JSONNameHash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "engine/support/CCLog.h"

namespace {

struct NameHashKey {
    uint64_t k0;
    uint64_t k1;
};

// Fills `bytes` from the kernel's secure random source; false when it cannot
// be had (a kernel or sandbox without getrandom, and no /dev/urandom).
bool secureRandomBytes(unsigned char* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::getrandom(bytes + got, count - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
    if (got == count)
        return true;
    const int device = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (device < 0)
        return false;
    got = 0;
    while (got < count) {
        const ssize_t n = ::read(device, bytes + got, count - got);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(device);
    return got == count;
}

NameHashKey drawKey() {
    unsigned char bytes[16];
    NameHashKey key{};
    if (secureRandomBytes(bytes, sizeof bytes)) {
        std::memcpy(&key.k0, bytes, 8);
        std::memcpy(&key.k1, bytes + 8, 8);
        return key;
    }
    // Still different in every process, though not secret from someone who
    // can guess when it started and where it was loaded.
    CCLOGWARN("no secure random source; JSON names are hashed under a key of the clock");
    const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    key.k0 = ticks ^ (static_cast<uint64_t>(::getpid()) << 32) ^ reinterpret_cast<uintptr_t>(&key);
    key.k1 = wall ^ reinterpret_cast<uintptr_t>(&drawKey);
    return key;
}

const NameHashKey& processKey() {
    static const NameHashKey key = drawKey();
    return key;
}

} // namespace

uint64_t jsonNameHash(std::string_view name) {
    const NameHashKey& key = processKey();
    // One compression round and three final ones: the table needs no more
    // against a sender that never sees a hash.
    return sipHash<1, 3>(key.k0, key.k1, name);
}
