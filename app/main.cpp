// Process entry of the game.
#include <cstdio>
#include <cstring>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCAutoreleasePool.h"

int main(int argc, char** argv) {
    // --resources-dir, --documents-dir and --caches-dir move the game's folders.
    CCFileRoots::applyCommandLine(argc, argv);
    std::printf("quilmora %s\n", QM_VERSION);
    std::printf("The engine's core runtime is in place: reference-counted objects with autorelease pools,\n"
                "containers, geometry, the notification centre and the scheduler. Screens come later.\n");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) return 0;
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
