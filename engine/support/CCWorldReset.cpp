#include "engine/support/CCWorldReset.h"

#include <algorithm>
#include <cstring>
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
    for (const WorldPurge& entry : registry())
        if (std::strcmp(entry.name, name) == 0)
            return;
    registry().push_back({name, order, nextSequence++, purge});
    sortRegistry();
}

void ccResetWorld() {
    // A copy: a purge that re-creates a singleton may register again.
    std::vector<WorldPurge> purges = registry();
    for (const WorldPurge& entry : purges)
        entry.purge();
}

int ccWorldPurgeCount() {
    return static_cast<int>(registry().size());
}

const char* ccWorldPurgeName(int index) {
    if (index < 0 || index >= ccWorldPurgeCount())
        return nullptr;
    return registry()[static_cast<size_t>(index)].name;
}
