#include "engine/support/CCWorldReset.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct WorldPurge {
    const char* name;
    int order;
    long sequence;
    CCWorldPurgeFunction purge;
};

std::vector<WorldPurge>& registry() {
    static std::vector<WorldPurge> purges;
    return purges;
}

long nextSequence = 0;

// A shared instance may be made first on a worker thread (the card sort posts
// to the main-thread queue), while the main thread registers others.
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

void sortRegistry() {
    std::stable_sort(registry().begin(), registry().end(), [](const WorldPurge& a, const WorldPurge& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.sequence > b.sequence;
    });
}

} // namespace

void ccRegisterWorldPurge(const char* name, int order, CCWorldPurgeFunction purge) {
    if (!name || !purge)
        return;
    std::lock_guard<std::mutex> guard(registryLock());
    for (const WorldPurge& entry : registry())
        if (std::strcmp(entry.name, name) == 0)
            return;
    registry().push_back({name, order, nextSequence++, purge});
    sortRegistry();
}

void ccResetWorld() {
    // A copy: a purge that re-creates a singleton may register again.
    std::vector<WorldPurge> purges;
    {
        std::lock_guard<std::mutex> guard(registryLock());
        purges = registry();
    }
    for (const WorldPurge& entry : purges)
        entry.purge();
}

int ccWorldPurgeCount() {
    std::lock_guard<std::mutex> guard(registryLock());
    return static_cast<int>(registry().size());
}

const char* ccWorldPurgeName(int index) {
    std::lock_guard<std::mutex> guard(registryLock());
    if (index < 0 || index >= static_cast<int>(registry().size()))
        return nullptr;
    return registry()[static_cast<size_t>(index)].name;
}
