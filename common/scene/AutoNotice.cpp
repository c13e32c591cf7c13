/*
 * Keeps one process-wide flag; setting it also registers the purge that restores true.
 */
#include "common/scene/AutoNotice.h"

#include "engine/support/CCWorldReset.h"

namespace {
bool g_allowed = true;
} // namespace

bool isAutoNoticeAllowed() {
    return g_allowed;
}

void setAutoNoticeAllowed(bool allowed) {
    ccRegisterWorldPurge("AutoNotice", kCCPurgeCommon, [] { g_allowed = true; });
    g_allowed = allowed;
}
