/*
 * Keeps one unowned pointer to the battle's host, which each install replaces and a matching
 * uninstall or the world purge sets to null.
 */
#include "battle/DragonViewHost.h"

#include "engine/support/CCWorldReset.h"

namespace {
DragonViewHost* s_host = nullptr;

void forgetHost() {
    s_host = nullptr;
}
} // namespace

DragonViewHost* DragonViewHost::current() {
    return s_host;
}

void DragonViewHost::install(DragonViewHost* host) {
    ccRegisterWorldPurge("DragonViewHost", kCCPurgeScreens, &forgetHost);
    s_host = host;
}

void DragonViewHost::uninstall(DragonViewHost* host) {
    if (s_host == host)
        s_host = nullptr;
}
