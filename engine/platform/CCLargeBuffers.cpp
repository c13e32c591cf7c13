/*
 * Raises no error and acts once: the static flag turns every later call into an immediate return.
 */
#include "engine/platform/CCLargeBuffers.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {
constexpr int kOwnPagesFrom = 256 * 1024;
} // namespace

void ccKeepLargeBuffersOutOfHeap() {
    static bool done = false;
    if (done)
        return;
    done = true;
#if defined(M_MMAP_THRESHOLD)
    // Setting the threshold explicitly also stops glibc from adjusting it by itself.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
#endif
}
